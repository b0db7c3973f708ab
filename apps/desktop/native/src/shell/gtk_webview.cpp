#include "shell/gtk_webview.hpp"

#include "shell/app_origin.hpp"
#include "shell/navigation.hpp"
#include "shell/page_scripts.hpp"

#include <memory>

namespace tamrel::shell {

namespace {

// Right-click offers editing only. WebKit's own items would act behind the page's
// back: Back, Forward and Reload restart the page while native channels keep their
// callback ids, and "Download Linked File" copies any URL, file: ones included,
// to the disk without the navigation guard being asked.
bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

// Keeps the editing items; TRUE (no menu at all) when none is left.
gboolean keep_editing_items(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* at = items; at != nullptr; at = at->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(at->data);
    if (webkit_context_menu_item_is_separator(item) ||
        !is_editing_action(webkit_context_menu_item_get_stock_action(item))) {
      webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

// Nothing reaches the disk through WebKit: files are saved by save_download alone.
void refuse_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(+[](WebKitDownload* d, gchar*, gpointer) -> gboolean {
                     webkit_download_cancel(d);
                     return TRUE;  // decided: no destination
                   }),
                   nullptr);
  webkit_download_cancel(download);
}

// Keeps a WebKit reply until its one answer, which is given on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), js(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  void answer(const std::string& text) const {
    JSCValue* value = jsc_value_new_string(js, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

gboolean take_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  static_cast<WebviewEvents*>(data)->on_message(text != nullptr ? std::string(text) : std::string(),
                                                [pending](const std::string& answer) { pending->answer(answer); });
  g_free(text);
  return TRUE;
}

// The navigation guard: the main frame stays in the application, and what leaves
// it goes to the desktop only when the user followed a link.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // WebKit's default for a response it cannot show is to download it.
    if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
      return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  Navigation verdict = decide_navigation(uri != nullptr ? uri : "");
  if (verdict == Navigation::allow && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  // Only a link the user followed goes to the browser, never a redirect or a script's doing.
  if (verdict == Navigation::hand_to_opener && webkit_navigation_action_is_user_gesture(action) &&
      !webkit_navigation_action_is_redirect(action)) {
    static_cast<WebviewEvents*>(data)->hand_to_opener(uri);
  }
  return TRUE;
}

WebKitWebContext* create_web_context(const std::string& data_dir, const std::string& cache_dir, WebviewEvents& events) {
  // Local storage must survive restarts: a persistent data manager with explicit folders.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                                   "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(
      web, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer self) {
        static_cast<WebviewEvents*>(self)->on_scheme_request(request);
      },
      &events, nullptr);
  g_signal_connect(web, "download-started", G_CALLBACK(refuse_download), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return web;
}

// The bridge: page scripts in the top frame, the handler reachable only from the bridge world.
WebKitUserContentManager* create_bridge(WebviewEvents& events) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // WebKit's allow lists do not match custom schemes: the scripts check the page's
  // origin themselves, and the native side checks every call's sender.
  const char* const* app_pages = nullptr;
  auto add_script = [&](std::string_view source, const char* world) {
    std::string text(source);
    WebKitUserScript* script =
        world == nullptr
            ? webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr)
            : webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, app_pages, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  };
  add_script(bridge_script(), nullptr);
  add_script(link_click_script(), nullptr);  // the opener's page script
  add_script(transport_script(), kBridgeWorld);
  g_signal_connect(content, "script-message-with-reply-received::tamrel", G_CALLBACK(take_message), &events);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, kBridgeWorld)) {
    g_object_unref(content);
    return nullptr;
  }
  return content;
}

}  // namespace

Result<WebKitWebView*> create_webview(const std::string& data_dir, const std::string& cache_dir,
                                      WebviewEvents& events) {
  WebKitWebContext* web = create_web_context(data_dir, cache_dir, events);
  WebKitUserContentManager* content = create_bridge(events);
  if (content == nullptr) {
    g_object_unref(web);
    return make_error("cannot register the page bridge");
  }
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(web);
  if (view == nullptr) return make_error("cannot create the webview");
  // Forms and lists need no compositor; without it the web process takes about
  // 100 MB less and starts sooner (software GL under X is the common case here).
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), &events);
  g_signal_connect(view, "context-menu", G_CALLBACK(keep_editing_items), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<WebviewEvents*>(self)->on_load_committed();
                   }),
                   &events);
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
                     static_cast<WebviewEvents*>(self)->on_web_process_terminated(reason);
                   }),
                   &events);
  // New windows never open inside the program; their links went through the policy above.
  g_signal_connect(view, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }),
                   nullptr);
  return view;
}

void run_page_script(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace tamrel::shell
