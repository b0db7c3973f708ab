#pragma once
// The one handler through which the page reaches the program's nine native
// commands: it matches the name, reads the named arguments, runs the command on
// its thread and answers exactly once.
//
// Threads: handle() is called on the main thread. Synchronous commands run there
// and reply before handle() returns; asynchronous ones run on the runtime and
// their reply is posted back to the main thread.

#include "lib/command_result.hpp"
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

using Reply = std::function<void(CommandResult)>;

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
  std::function<CommandResult(const std::string&, const std::optional<std::string>&)> edevlet_get;

  // The real commands over the real platform layer.
  static NativeCommands platform();
};

class CommandBridge {
 public:
  // runtime may be null: the shared runtime is then created on the first asynchronous call.
  CommandBridge(NativeCommands commands, MainThread& main_thread, Runtime* runtime = nullptr);

  // Takes the call (and replies exactly once) when name is one of the nine,
  // compared byte for byte; returns false otherwise and never calls reply.
  bool handle(std::string_view name, const nlohmann::json& args, Reply reply);

  static bool is_native_command(std::string_view name);
  // "Command NAME not found", the shell's answer to a declined call.
  static std::string not_found_text(std::string_view name);

 private:
  Runtime& runtime();
  void run_async(std::function<CommandResult()> work, Reply reply);

  NativeCommands commands_;
  MainThread& main_thread_;
  Runtime* runtime_;
};

}  // namespace tamrel
