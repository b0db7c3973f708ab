#pragma once
// The window `main` and its menu bar, and the notice shown when the page cannot
// be brought back.

#include "context/app_context.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace tamrel::shell {

// The application window as the context describes it (title, size, limits, icon).
GtkWidget* create_main_window(GtkApplication* app, const context::AppContext& context);

// Shows the theme's ground colour in the window and the webview before the page paints.
void paint_ground(GtkWidget* window, WebKitWebView* view);

// What the menu's items do beyond the window itself.
struct MenuActions {
  std::function<void()> quit;
  std::function<void()> toggle_full_screen;
  std::function<void(const char* command)> edit;  // a WebKit editing command
};

// The menu bar of window; no item reaches the page.
GtkWidget* build_menu_bar(GtkWidget* window, const context::AppContext& context, const MenuActions& actions);

// The modal notice that the page's web process keeps ending; its one button calls quit.
void show_crash_notice(GtkWidget* window, const context::AppContext& context, std::function<void()> quit);

}  // namespace tamrel::shell
