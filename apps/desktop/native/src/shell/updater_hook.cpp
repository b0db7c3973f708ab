// The one place where the updater module plugs its service into the shell. The
// module provides "updater/shell_service.hpp" with
//   std::shared_ptr<tamrel::shell::ShellService> tamrel::updater::make_shell_service();
// and the shell's CMakeLists defines TAMREL_WITH_UPDATER when it is there.
#include "shell/services.hpp"

#ifdef TAMREL_WITH_UPDATER
#include "updater/shell_service.hpp"
#endif

namespace tamrel::shell {

std::shared_ptr<ShellService> make_updater_service() {
#ifdef TAMREL_WITH_UPDATER
  if (auto service = updater::make_shell_service()) return service;
#endif
  return std::make_shared<UpdaterPlaceholder>();
}

}  // namespace tamrel::shell
