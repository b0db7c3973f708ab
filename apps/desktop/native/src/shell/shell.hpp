#pragma once
// The shell's entry: start-up in its fixed order, the event loop, the window.
// tamrel::run() calls run_shell() with the defaults; the test host steers the
// data folder, the page and forced start-up faults through ShellOptions.

#include "shell/scheme.hpp"
#include "shell/services.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace tamrel::shell {

inline constexpr int kStartupFailureStatus = 101;

// Start-up faults the test host can force, one per failure line.
enum class StartupFault { none, thread, context, application, window };

struct ShellOptions {
  // The command line to start again on restart (the program path is always the
  // one read at start-up); empty for tamrel-desktop, which takes none.
  std::vector<std::string> restart_args;
  // Replaces the data and cache homes: <dir>/data and <dir>/cache.
  std::optional<std::string> data_dir;
  // Replaces the compiled-in asset table.
  std::shared_ptr<PageSource> page_source;
  StartupFault fault = StartupFault::none;
  // Replaces the desktop opener (the test host records what would open).
  std::shared_ptr<Opener> opener;
  // Called once the window and its webview exist (test host: drive the page).
  std::function<void(GtkWidget* window, WebKitWebView* view)> on_window;
};

// Runs the program; returns the exit status (0 after a quit, 101 after a
// start-up failure, whose reason is on standard error).
int run_shell(ShellOptions options);

}  // namespace tamrel::shell
