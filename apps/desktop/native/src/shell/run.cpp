#include "app/run.hpp"

#include "shell/shell.hpp"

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

}  // namespace

void run() {
  clear_inspector_settings();
  std::exit(shell::run_shell(shell::ShellOptions{}));
}

}  // namespace tamrel
