#pragma once
// The shell's entry: start-up in its fixed order, the event loop, the window.
// tamrel::run() calls run_shell() with the program's services; the test host steers
// the data folder, the page and forced start-up faults through ShellOptions, and
// watches the window through "shell/window_observer.hpp".

#include "shell/scheme.hpp"
#include "shell/services.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamrel::shell {

inline constexpr int kStartupFailureStatus = 101;

// Start-up faults the test host can force, one per failure line.
enum class StartupFault { none, thread, context, application, window };

class WindowObserver;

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
  // The "updater" service; without one every updater command answers that it is missing.
  std::shared_ptr<ShellService> updater;
  // Told once the window and its webview exist (the test host drives the page).
  std::shared_ptr<WindowObserver> window_observer;
};

// Runs the program; returns the exit status (0 after a quit, 101 after a
// start-up failure, whose reason is on standard error).
int run_shell(ShellOptions options);

}  // namespace tamrel::shell
