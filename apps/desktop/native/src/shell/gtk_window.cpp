/*
 * Builds the application's GTK window, its menu bar and the crash notice from the application
 * context: title, sizes, resizability, icon, product name and version. create_main_window fits the
 * configured size to the monitor's work area and sets the icon; paint_ground then gives the window
 * (through CSS) and the webview one ground colour. Each menu item keeps its action in a heap-held
 * std::function that GTK deletes when the signal handler goes with the item, so the actions may
 * own copies of what the caller passed. show_crash_notice keeps its quit callback alive the same
 * way until the dialog gives a response.
 */
#include "shell/gtk_window.hpp"

#include "shell/window_fit.hpp"

#include <memory>
#include <string>

namespace tamrel::shell {

namespace {

// Shown when the page's web process ends twice within a minute.
constexpr const char* kCrashNotice =
    "Tamrel'in penceresi beklenmedik biçimde kapandı ve yeniden açılamadı. Programı kapatıp yeniden başlatın.";
// Label of the notice's single button, which answers with GTK_RESPONSE_CLOSE.
constexpr const char* kCrashQuit = "Çık";

// The theme's ground colour for the system appearance: what the window and the
// webview show before the page paints, so the first frame is not white.
GdkRGBA ground_colour() {
  // These defaults stand when there is no default GtkSettings, so the light colour is used; theme
  // is a new string from g_object_get and is freed below.
  gboolean prefer_dark = FALSE;
  gchar* theme = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme, nullptr);
  }
  // GTK_THEME forces a theme as name:variant, so a value ending in ":dark" counts as dark, just as
  // a theme name ending in "-dark" does.
  const char* forced = g_getenv("GTK_THEME");
  bool dark = prefer_dark || (theme != nullptr && g_str_has_suffix(theme, "-dark")) ||
              (forced != nullptr && g_str_has_suffix(forced, ":dark"));
  g_free(theme);
  GdkRGBA colour{};
  gdk_rgba_parse(&colour, dark ? "#0E0E12" : "#F5F5F2");
  return colour;
}

// The work area (the screen less panels and docks) of the monitor the window opens
// on: the primary one, else the first; {0, 0} when there is none.
WindowSize start_work_area() {
  GdkDisplay* display = gdk_display_get_default();
  // With no display the size is {0, 0}, as with no monitor below.
  if (display == nullptr) return {};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // There may be no primary monitor, in which case the first one is used.
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return {};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {area.width, area.height};
}

// The configured size, fitted to a smaller screen. When it had to shrink the window
// is also maximized, so that the window manager fits its title bar in as well.
void set_start_size(GtkWindow* window, const context::WindowConfig& config) {
  const WindowSize wanted{static_cast<int>(config.width), static_cast<int>(config.height)};
  const WindowSize minimum{static_cast<int>(config.min_width), static_cast<int>(config.min_height)};
  const WindowSize fitted = fit_to_work_area(wanted, minimum, start_work_area());
  gtk_window_set_default_size(window, fitted.width, fitted.height);
  // A window that had to shrink in either direction is also maximized; one that fits unchanged
  // keeps its default size and is not maximized.
  if (fitted.width < wanted.width || fitted.height < wanted.height) gtk_window_maximize(window);
}

void set_icon(GtkWindow* window, const context::AppContext& context) {
  const auto& icon = context.icon_rgba;
  // The pixels must be tightly packed RGBA at four bytes each, so a 64×64 icon needs exactly 16384
  // bytes; the product is taken in size_t, and an empty or differently sized buffer leaves the
  // window with GTK's default icon.
  if (icon.empty() || icon.size() != static_cast<std::size_t>(context.icon_width) * context.icon_height * 4) return;
  // g_bytes_new_static does not copy, so the pixbuf reads context.icon_rgba directly: that vector
  // must stay alive and unchanged as long as the window keeps the icon.
  GBytes* pixels = g_bytes_new_static(icon.data(), icon.size());
  // Eight bits per sample with alpha, and a row stride of width × 4 because rows have no padding.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, context.icon_width,
                                                context.icon_height, context.icon_width * 4);
  // Only this function's reference goes here; the pixbuf holds its own on the bytes, as the window
  // holds its own on the pixbuf below.
  g_bytes_unref(pixels);
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
}

// ---------------------------------------------------------------------------
// Menu bar. No item reaches the page, and no accelerator takes a key the page
// needs: the webview handles Ctrl+A/C/V/X/Z itself.

GtkWidget* add_submenu(GtkWidget* bar, const char* title) {
  GtkWidget* item = gtk_menu_item_new_with_label(title);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  // The dropdown is returned rather than the bar item, so callers append their items to the
  // submenu.
  return menu;
}

template <class F>
GtkWidget* add_item(GtkWidget* menu, const char* label, F action) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  // GTK's callback receives only a gpointer, so the action lives on the heap; the destroy notify
  // passed with it deletes it when the handler is disconnected, which happens when the item is
  // destroyed.
  auto* heap = new std::function<void()>(std::move(action));
  g_signal_connect_data(
      item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer f) { (*static_cast<std::function<void()>*>(f))(); }),
      heap, [](gpointer f, GClosure*) { delete static_cast<std::function<void()>*>(f); }, GConnectFlags{});
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

void add_separator(GtkWidget* menu) { gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new()); }

}  // namespace

GtkWidget* create_main_window(GtkApplication* app, const context::AppContext& context) {
  const auto& config = context.window;
  // Tied to the application, so the application keeps running while this window is open.
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  set_start_size(GTK_WINDOW(window), config);
  GdkGeometry limits{};
  limits.min_width = static_cast<int>(config.min_width);
  limits.min_height = static_cast<int>(config.min_height);
  // The hint stops the user from shrinking the window below the configured minimum.
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
  set_icon(GTK_WINDOW(window), context);
  return window;
}

void paint_ground(GtkWidget* window, WebKitWebView* view) {
  const GdkRGBA colour = ground_colour();
  webkit_web_view_set_background_color(view, &colour);
  gchar* text = gdk_rgba_to_string(&colour);
  // For the dark colour this gives "window { background-color: rgb(14,14,18); }", because
  // gdk_rgba_to_string writes opaque colours as rgb().
  std::string css = std::string("window { background-color: ") + text + "; }";
  g_free(text);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  // The provider applies to this window alone, at application priority so that it outranks the
  // theme's background.
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

GtkWidget* build_menu_bar(GtkWidget* main_window, const context::AppContext& context, const MenuActions& actions) {
  // The group must be on the window before accelerators are added; the window keeps a reference,
  // so keys stays valid after the unref.
  GtkAccelGroup* keys = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(main_window), keys);
  g_object_unref(keys);
  GtkWidget* bar = gtk_menu_bar_new();
  // The closures capture only the widget pointer, so they do not keep the window alive.
  auto window = [main_window] { return GTK_WINDOW(main_window); };
  // Binds one WebKit editing command into a closure with its own copy of actions.edit; the command
  // names are WebKit's string constants, so holding the pointer is enough.
  auto edit = [run_edit = actions.edit](const char* command) { return [run_edit, command] { run_edit(command); }; };
  const std::string& product = context.product_name;

  // Services, Hide and Hide Others have no meaning on Linux and are left out.
  GtkWidget* app_menu = add_submenu(bar, product.c_str());
  // This captures context by reference, so the context must outlive the menu bar.
  add_item(app_menu, ("About " + product).c_str(), [&context, window] {
    // Without a logo GTK shows its missing-image icon: give it the window's own icon.
    gtk_show_about_dialog(window(), "program-name", context.product_name.c_str(), "version", context.version.c_str(),
                          "comments", context.package.description.c_str(), "logo", gtk_window_get_icon(window()),
                          nullptr);
  });
  add_separator(app_menu);
  GtkWidget* quit = add_item(app_menu, ("Quit " + product).c_str(), actions.quit);
  // Only Ctrl+Q and F11 are bound, which leaves every Ctrl letter the page uses to the webview.
  gtk_widget_add_accelerator(quit, "activate", keys, GDK_KEY_q, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);

  GtkWidget* file = add_submenu(bar, "File");
  add_item(file, "Close Window", [window] { gtk_window_close(window()); });

  GtkWidget* editing = add_submenu(bar, "Edit");
  add_item(editing, "Undo", edit(WEBKIT_EDITING_COMMAND_UNDO));
  add_item(editing, "Redo", edit(WEBKIT_EDITING_COMMAND_REDO));
  add_separator(editing);
  add_item(editing, "Cut", edit(WEBKIT_EDITING_COMMAND_CUT));
  add_item(editing, "Copy", edit(WEBKIT_EDITING_COMMAND_COPY));
  add_item(editing, "Paste", edit(WEBKIT_EDITING_COMMAND_PASTE));
  add_item(editing, "Select All", edit(WEBKIT_EDITING_COMMAND_SELECT_ALL));

  GtkWidget* view = add_submenu(bar, "View");
  GtkWidget* full = add_item(view, "Toggle Full Screen", actions.toggle_full_screen);
  gtk_widget_add_accelerator(full, "activate", keys, GDK_KEY_F11, GdkModifierType{}, GTK_ACCEL_VISIBLE);

  GtkWidget* windows = add_submenu(bar, "Window");
  add_item(windows, "Minimize", [window] { gtk_window_iconify(window()); });
  add_item(windows, "Maximize", [window] {
    // One item both maximizes and restores, choosing by the window's current state.
    if (gtk_window_is_maximized(window()))
      gtk_window_unmaximize(window());
    else
      gtk_window_maximize(window());
  });
  add_separator(windows);
  add_item(windows, "Close Window", [window] { gtk_window_close(window()); });

  // The Help menu is added with no items.
  add_submenu(bar, "Help");
  return bar;
}

void show_crash_notice(GtkWidget* window, const context::AppContext& context, std::function<void()> quit) {
  // The notice goes through "%s" so that its text is never read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE,
                                             "%s", kCrashNotice);
  gtk_window_set_title(GTK_WINDOW(dialog), context.product_name.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), kCrashQuit, GTK_RESPONSE_CLOSE);
  // Enter picks the quit button.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  auto* heap = new std::function<void()>(std::move(quit));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint, gpointer f) {
        // The callback is copied before the dialog is destroyed, because destroying the dialog
        // disconnects this handler and runs the destroy notify that deletes f.
        auto then = *static_cast<std::function<void()>*>(f);  // f goes with the dialog
        gtk_widget_destroy(GTK_WIDGET(self));
        // The response id is ignored, so closing the dialog by any other means also quits.
        then();
      }),
      heap, [](gpointer f, GClosure*) { delete static_cast<std::function<void()>*>(f); }, GConnectFlags{});
  // Showing does not block: quit runs later, from the response handler.
  gtk_widget_show_all(dialog);
}

}  // namespace tamrel::shell
