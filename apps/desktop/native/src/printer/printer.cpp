#include "printer/printer.hpp"

namespace tamrel::printer {

namespace {
constexpr const char* kNotReady = "Yazdırma bu sürümde henüz yok.";
}

Result<PrintTarget> read_print_target(const nlohmann::json& value) {
  if (!value.is_object()) return make_error("invalid type: expected a PrintTarget object");
  return PrintTarget{};
}
CommandResult computer_name() { return CommandResult::success(""); }
CommandResult list_printers() { return CommandResult::failure(kNotReady); }
CommandResult print_raw(const PrintTarget&, const std::string&) { return CommandResult::failure(kNotReady); }
CommandResult printer_status(const PrintTarget&) { return CommandResult::success(nullptr); }

}  // namespace tamrel::printer
