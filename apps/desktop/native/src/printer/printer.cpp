/*
 * Turns the printer functions into the page's command answers, each run against the real
 * operating-system layer from system_platform(). A failed Result becomes a failure carrying its
 * text, and a success carries the value, or null when nothing is returned.
 */
#include "printer/printer.hpp"

#include "printer/posix_platform.hpp"
#include "printer/print_path.hpp"
#include "printer/status.hpp"

namespace tamrel::printer {

CommandResult computer_name() { return CommandResult::success(shown_computer_name(system_platform())); }

CommandResult list_printers() {
  auto names = queue_names(system_platform());
  if (!names) return CommandResult::failure(names.error());
  return CommandResult::success(names.value());
}

CommandResult print_raw(const PrintTarget& target, const std::string& data) {
  auto printed = print_now(system_platform(), target, data);
  if (!printed) return CommandResult::failure(printed.error());
  return CommandResult::success(nullptr);
}

// Any exception thrown by the check is swallowed, so the page sees null, the same answer as for a
// ready printer.
CommandResult printer_status(const PrintTarget& target) {
  // The status check answers a problem or null, never an error of its own.
  try {
    auto problem = status_of(system_platform(), target);
    if (problem) return CommandResult::success(*problem);
  } catch (...) {
  }
  return CommandResult::success(nullptr);
}

}  // namespace tamrel::printer
