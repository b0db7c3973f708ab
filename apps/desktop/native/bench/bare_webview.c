/* A bare WebKitGTK window for comparison: the same page from a custom scheme, a
 * reply handler that answers at once, console lines on stdout. No menu, no checks. */
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

/* The folder that pages are served from. main sets it before any request arrives, and serve joins
   each request path under it. */
static const char* root;

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  const char* path = webkit_uri_scheme_request_get_path(request);
  /* An empty or "/" path serves index.html. Any other path loses its leading slash, so "/app.js"
     reads root/app.js. */
  char* file = g_build_filename(root, path && path[1] ? path + 1 : "index.html", NULL);
  gchar* body = NULL;
  gsize size = 0;
  /* A file that cannot be read is answered with an empty body of size 0 instead of an error. */
  if (!g_file_get_contents(file, &body, &size, NULL)) {
    body = g_strdup("");
    size = 0;
  }
  /* The stream takes over body and frees it with g_free, so body is not freed here. */
  GInputStream* stream = g_memory_input_stream_new_from_data(body, (gssize)size, g_free);
  webkit_uri_scheme_request_finish(request, stream, (gint64)size,
                                   g_str_has_suffix(file, ".js") ? "text/javascript" : "text/html");
  g_object_unref(stream);
  g_free(file);
}

static gboolean on_message(WebKitUserContentManager* m, JSCValue* value, WebKitScriptMessageReply* reply, gpointer d) {
  (void)m;
  (void)d;
  /* The message text is read only to pay the cost a real handler would. */
  char* text = jsc_value_to_string(value); /* read it, as any handler would */
  g_free(text);
  /* Every message gets the same fixed JSON answer, whatever it held. */
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "{\"ok\":true,\"value\":\"Tamrel\"}");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  /* Returning TRUE marks the message as answered through reply. */
  return TRUE;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  root = argc > 1 ? argv[1] : ".";
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  /* The signal detail "bare" must match the handler name registered on the next line. */
  g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", NULL);
  /* The view is built with this context and content manager, so the scheme and the reply handler
     apply to its pages. */
  GtkWidget* view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, NULL);
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                              TRUE);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  /* The host part is never read, since serve looks only at the path. */
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
