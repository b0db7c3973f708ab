#pragma once
// The program's nine native commands as entries of the command table: each names
// its arguments, its thread and the largest message it takes. The shell puts them
// in its one table beside its services; CommandBridge holds them alone for
// tamrel-invoke and the tests.
//
// Threads: handle() is called on the main thread. Main-thread commands reply before
// handle() returns; worker commands run on the runtime and their reply is posted
// back to the main thread.

#include "downloads/file_system.hpp"
#include "lib/command_result.hpp"
#include "lib/command_table.hpp"
#include "lib/result.hpp"
#include "lib/runtime.hpp"
#include "printer/printer.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// The largest save_download message: a file of 96 MiB as base64 text. A shop's
// workbook is a few megabytes; a list of numbers (the older form, about 3.6 bytes
// of message per byte of file) stays for small files.
inline constexpr std::size_t kSaveMessageLimit = std::size_t{128} << 20;
// The largest file save_download takes, whichever way it comes: as base64 text in a
// message, or as the body posted to the shell's save route.
inline constexpr std::size_t kSaveFileLimit = kSaveMessageLimit / 4 * 3;
// print_raw carries a label's printer language, images included.
inline constexpr std::size_t kPrintMessageLimit = std::size_t{16} << 20;

// The nine commands; tests replace them with fakes.
struct NativeCommands {
  std::function<CommandResult()> computer_name;
  std::function<CommandResult()> list_printers;
  std::function<Result<printer::PrintTarget>(const nlohmann::json&)> read_print_target;
  std::function<CommandResult(const printer::PrintTarget&, const std::string&)> print_raw;
  std::function<CommandResult(const printer::PrintTarget&)> printer_status;
  std::function<CommandResult(const std::string&)> secure_get;
  std::function<CommandResult(const std::string&, const std::string&)> secure_set;
  std::function<CommandResult(const std::string&)> secure_delete;
  std::function<CommandResult(const std::string&, const std::vector<std::uint8_t>&)> save_download;
  // save_download with the bytes read as they are written (the body posted to the save route).
  std::function<CommandResult(const std::string&, const downloads::ByteSource&)> save_download_streamed;
  std::function<CommandResult(const std::string&, const std::optional<std::string>&)> edevlet_get;

  // The real commands over the real platform layer.
  static NativeCommands platform();
};

// Adds the nine entries to a table.
void add_native_commands(CommandTable& table, const NativeCommands& commands);

class CommandBridge {
 public:
  // runtime may be null: the shared runtime is then created on the first worker call.
  CommandBridge(const NativeCommands& commands, MainThread& main_thread, Runtime* runtime = nullptr);

  // Takes the call (and replies exactly once) when name is one of the nine,
  // compared byte for byte; returns false otherwise and never calls reply.
  bool handle(std::string_view name, const nlohmann::json& args, Reply reply);

  [[nodiscard]] const CommandTable& table() const { return table_; }

  // "Command NAME not found", the answer to a name no entry has.
  static std::string not_found_text(std::string_view name);

 private:
  CommandTable table_;
};

}  // namespace tamrel
