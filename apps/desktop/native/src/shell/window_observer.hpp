#pragma once
// For hosts that drive the window themselves (the test host): the GTK side of
// ShellOptions::window_observer. The program itself never includes this.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

namespace tamrel::shell {

class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  // Called once, on the main thread, when the window and its webview exist and
  // the application page is loading.
  virtual void window_ready(GtkWidget* window, WebKitWebView* view) = 0;
};

// An observer that calls f.
inline std::shared_ptr<WindowObserver> observe_window(std::function<void(GtkWidget*, WebKitWebView*)> f) {
  class Observer : public WindowObserver {
   public:
    explicit Observer(std::function<void(GtkWidget*, WebKitWebView*)> f) : f_(std::move(f)) {}
    void window_ready(GtkWidget* window, WebKitWebView* view) override { f_(window, view); }

   private:
    std::function<void(GtkWidget*, WebKitWebView*)> f_;
  };
  return std::make_shared<Observer>(std::move(f));
}

}  // namespace tamrel::shell
