// The test host's updater service: the updater module's own, as tamrel-desktop has it.
#include "updater/shell_service.hpp"

namespace tamrel::shell {

std::shared_ptr<ShellService> host_updater_service() { return updater::make_shell_service(); }

}  // namespace tamrel::shell
