#include "app/run.hpp"

#include "lib/runtime.hpp"
#include "shell/shell.hpp"
#include "updater/shell_service.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tamrel {

namespace {

// WebKit opens its remote inspector to whoever sets these: any local process could
// then script the page and read the session through secure_get. They are removed
// before WebKit starts, so neither this process nor its web processes see them.
void clear_inspector_settings() {
  for (const char* name : {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER", "WEBKIT_INSPECTOR_PIPE"}) {
    ::unsetenv(name);
  }
}

// How long work still running at quit (a print job, an HTTP call at its limit) may
// take to end before the process ends without it.
constexpr std::chrono::milliseconds kShutdownBound{3000};

// Work still running on the runtime's threads would use what exit() destroys
// (static objects, libraries' global state). The runtime is stopped first; only
// when every thread has ended does the process end the ordinary way.
[[noreturn]] void end_process(int status) {
  if (!Runtime::stop_shared(kShutdownBound)) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  std::exit(status);
}

}  // namespace

void run() {
  clear_inspector_settings();
  shell::ShellOptions options;
  options.updater = updater::make_shell_service();
  end_process(shell::run_shell(std::move(options)));
}

}  // namespace tamrel
