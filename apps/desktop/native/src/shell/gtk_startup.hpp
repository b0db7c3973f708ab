#pragma once
// Process and start-up pieces of the GTK layer: the main thread's task queue, the
// context built on its own thread, and the orderly end of the process (the web
// processes finish their writes; a restart starts the program anew).

#include "context/app_context.hpp"
#include "lib/result.hpp"
#include "lib/runtime.hpp"
#include "shell/shell.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace tamrel::shell {

// Runs posted tasks on the GLib main loop.
class GlibMainThread : public MainThread {
 public:
  void post(std::function<void()> task) override;
};

// This program's own path, read once at start-up.
std::string program_path();

// The context, built on a thread with an 8 MiB stack; the failure line for
// standard error otherwise.
Result<context::AppContext> context_on_startup_thread(StartupFault fault);

// Closes the window and gives WebKit's helper processes a bounded time to end.
void let_web_processes_finish(GtkWidget* window);

// Starts the program again with args; failures go to standard error.
void start_again(const std::string& path, const std::vector<std::string>& args);

}  // namespace tamrel::shell
