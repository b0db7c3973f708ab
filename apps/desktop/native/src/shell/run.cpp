#include "app/run.hpp"

#include "shell/shell.hpp"

#include <cstdlib>

namespace tamrel {

void run() { std::exit(shell::run_shell(shell::ShellOptions{})); }

}  // namespace tamrel
