#pragma once
// Label printing: raw data to a CUPS queue or a network label printer, printer
// checks and discovery. The functions below use the real operating-system layer;
// they may block and are run off the main thread where the bridge says so.

#include "lib/command_result.hpp"
#include "lib/result.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace tamrel::printer {

struct PrintTarget {
  enum class Kind { System, Network };
  Kind kind = Kind::System;
  std::string name;  // queue name (System) or host (Network)
};

// Reads a PrintTarget from the page's JSON; the error is the reader's description.
Result<PrintTarget> read_print_target(const nlohmann::json& value);

CommandResult computer_name();
CommandResult list_printers();
CommandResult print_raw(const PrintTarget& target, const std::string& data);  // blocking
CommandResult printer_status(const PrintTarget& target);                      // blocking

}  // namespace tamrel::printer
