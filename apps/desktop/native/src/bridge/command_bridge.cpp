#include "bridge/command_bridge.hpp"

#include "downloads/downloads.hpp"
#include "edevlet/edevlet.hpp"
#include "lib/args.hpp"
#include "secure_store/secure_store.hpp"

#include <array>
#include <exception>
#include <memory>

namespace tamrel {

namespace {

constexpr std::array<std::string_view, 9> kCommandNames = {
    "computer_name", "list_printers", "print_raw",     "printer_status", "secure_get",
    "secure_set",    "secure_delete", "save_download", "edevlet_get",
};

// Runs a command body, turning any escaping exception into an error answer.
CommandResult guarded(const std::function<CommandResult()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return CommandResult::failure(e.what());
  } catch (...) {
    return CommandResult::failure("unexpected native error");
  }
}

Result<printer::PrintTarget> read_target(const NativeCommands& commands, const nlohmann::json& args,
                                         std::string_view command) {
  auto found = args::lookup(args, command, "target");
  if (!found) return make_error(found.error());
  auto target = commands.read_print_target(*found.value());
  if (!target) return make_error(args::error_text(command, "target", target.error()));
  return target;
}

}  // namespace

NativeCommands NativeCommands::platform() {
  NativeCommands c;
  c.computer_name = printer::computer_name;
  c.list_printers = printer::list_printers;
  c.read_print_target = printer::read_print_target;
  c.print_raw = printer::print_raw;
  c.printer_status = printer::printer_status;
  c.secure_get = secure_store::secure_get;
  c.secure_set = secure_store::secure_set;
  c.secure_delete = secure_store::secure_delete;
  c.save_download = downloads::save_download;
  c.edevlet_get = edevlet::edevlet_get;
  return c;
}

CommandBridge::CommandBridge(NativeCommands commands, MainThread& main_thread, Runtime* runtime)
    : commands_(std::move(commands)), main_thread_(main_thread), runtime_(runtime) {}

bool CommandBridge::is_native_command(std::string_view name) {
  for (auto known : kCommandNames) {
    if (known == name) return true;
  }
  return false;
}

std::string CommandBridge::not_found_text(std::string_view name) {
  std::string text = "Command ";
  text.append(name).append(" not found");
  return text;
}

Runtime& CommandBridge::runtime() { return runtime_ != nullptr ? *runtime_ : Runtime::shared(); }

void CommandBridge::run_async(std::function<CommandResult()> work, Reply reply) {
  // The reply is shared so that it survives whichever path answers; exactly one does.
  auto shared_reply = std::make_shared<Reply>(std::move(reply));
  MainThread* main = &main_thread_;
  auto answer = [main, shared_reply](CommandResult result) {
    main->post([shared_reply, result = std::move(result)]() mutable { (*shared_reply)(std::move(result)); });
  };
  try {
    runtime().spawn_blocking([work = std::move(work), answer]() { answer(guarded(work)); });
  } catch (const std::exception& e) {
    answer(CommandResult::failure(e.what()));  // no thread could be started
  }
}

bool CommandBridge::handle(std::string_view name, const nlohmann::json& args, Reply reply) {
  if (!is_native_command(name)) return false;
  const NativeCommands& c = commands_;
  auto answer_now = [&reply](CommandResult result) { reply(std::move(result)); };

  if (name == "computer_name") {
    answer_now(guarded(c.computer_name));
  } else if (name == "list_printers") {
    answer_now(guarded(c.list_printers));
  } else if (name == "secure_get" || name == "secure_delete") {
    auto key = args::read_text(args, name, "key");
    if (!key) return answer_now(CommandResult::failure(key.error())), true;
    const auto& body = name == "secure_get" ? c.secure_get : c.secure_delete;
    answer_now(guarded([&] { return body(key.value()); }));
  } else if (name == "secure_set") {
    auto key = args::read_text(args, name, "key");
    if (!key) return answer_now(CommandResult::failure(key.error())), true;
    auto value = args::read_text(args, name, "value");
    if (!value) return answer_now(CommandResult::failure(value.error())), true;
    answer_now(guarded([&] { return c.secure_set(key.value(), value.value()); }));
  } else if (name == "save_download") {
    auto file_name = args::read_text(args, name, "name");
    if (!file_name) return answer_now(CommandResult::failure(file_name.error())), true;
    auto data = args::read_bytes(args, name, "data");
    if (!data) return answer_now(CommandResult::failure(data.error())), true;
    answer_now(guarded([&] { return c.save_download(file_name.value(), data.value()); }));
  } else {
    // Asynchronous commands: the arguments are read on the runtime, off the main thread.
    std::string command(name);
    run_async(
        [c, command, args]() -> CommandResult {
          if (command == "edevlet_get") {
            auto url = args::read_text(args, command, "url");
            if (!url) return CommandResult::failure(url.error());
            auto session = args::read_optional_text(args, command, "session");
            if (!session) return CommandResult::failure(session.error());
            return c.edevlet_get(url.value(), session.value());
          }
          auto target = read_target(c, args, command);
          if (!target) return CommandResult::failure(target.error());
          if (command == "printer_status") {
            // A status check that cannot be made reads as "ready", never as an error.
            CommandResult status = guarded([&] { return c.printer_status(target.value()); });
            return status.ok() ? status : CommandResult::success(nullptr);
          }
          auto data = args::read_text(args, command, "data");
          if (!data) return CommandResult::failure(data.error());
          return c.print_raw(target.value(), data.value());
        },
        std::move(reply));
  }
  return true;
}

}  // namespace tamrel
