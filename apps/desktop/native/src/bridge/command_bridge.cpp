/*
 * Fills a command table with the native commands, each built by command<T>() from a name, a grant,
 * a thread, a message limit, a reader that turns the JSON arguments into a typed tuple, and a body
 * that calls the matching NativeCommands function. Readers run before bodies, so a bad argument is
 * answered without touching the platform. CommandBridge owns one such table and dispatches calls
 * to it by name; platform() supplies the real functions, tests their fakes.
 */
#include "bridge/command_bridge.hpp"

#include "downloads/downloads.hpp"
#include "edevlet/edevlet.hpp"
#include "lib/args.hpp"
#include "secure_store/secure_store.hpp"

#include <mutex>
#include <tuple>

namespace tamrel {

namespace {

using nlohmann::json;
using Target = printer::PrintTarget;

constexpr Grant kApp = Grant::app_window;

// Reads each argument in turn; the first that cannot be read is the answer.
template <class... T>
Result<std::tuple<T...>> all_of(Result<T>... read) {
  // Every read has already happened as a function argument; this only picks which failure to
  // report. For secure_set with neither key nor value, the key's error is the one returned.
  std::string error;
  ((error.empty() && !read ? (error = read.error(), 0) : 0), ...);
  if (!error.empty()) return make_error(std::move(error));
  return std::tuple<T...>{std::move(read).value()...};
}

Result<Target> read_target(const NativeCommands& commands, const json& args, std::string_view command) {
  // A missing target is reported by lookup itself; only a target that is present but unreadable
  // gets the command-and-field wrapping below.
  auto found = args::lookup(args, command, "target");
  if (!found) return make_error(found.error());
  // The platform's own parser decides what a print target is, so fakes in tests can accept their
  // own shapes.
  auto target = commands.read_print_target(*found.value());
  if (!target) return make_error(args::error_text(command, "target", target.error()));
  return target;
}

Command no_args(const char* name, std::function<CommandResult()> body) {
  // The reader ignores the JSON entirely, so any extra arguments are accepted and dropped.
  return command<std::tuple<>>(
      name, kApp, RunsOn::main, kSmallMessage, [](const json&) -> Result<std::tuple<>> { return std::tuple<>{}; },
      [body = std::move(body)](std::tuple<>&) { return body(); });
}

Command one_key(const char* name, std::function<CommandResult(const std::string&)> body) {
  return command<std::string>(
      name, kApp, RunsOn::main, kSmallMessage, [name](const json& a) { return args::read_text(a, name, "key"); },
      [body = std::move(body)](std::string& key) { return body(key); });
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
  c.save_download_streamed = downloads::save_download_streamed;
  c.edevlet_get = edevlet::edevlet_get;
  return c;
}

// The entry names are the strings a caller sends and are matched byte for byte by handle().
void add_native_commands(CommandTable& table, const NativeCommands& c) {
  table.add(no_args("computer_name", c.computer_name));
  table.add(no_args("list_printers", c.list_printers));
  table.add(one_key("secure_get", c.secure_get));
  table.add(one_key("secure_delete", c.secure_delete));

  using KeyValue = std::tuple<std::string, std::string>;
  table.add(command<KeyValue>(
      "secure_set", kApp, RunsOn::main, kSmallMessage,
      [](const json& a) {
        return all_of(args::read_text(a, "secure_set", "key"), args::read_text(a, "secure_set", "value"));
      },
      [body = c.secure_set](KeyValue& kv) { return body(std::get<0>(kv), std::get<1>(kv)); }));

  // Off the main thread: decoding and writing megabytes would stop the window. One
  // save at a time, so two saves of one name take their numbers in turn.
  using NameBytes = std::tuple<std::string, std::vector<std::uint8_t>>;
  // Shared by pointer so the mutex lives as long as any copy of the command's body, and belongs to
  // this table alone.
  auto one_at_a_time = std::make_shared<std::mutex>();
  table.add(command<NameBytes>(
      "save_download", kApp, RunsOn::worker, kSaveMessageLimit,
      [](const json& a) {
        return all_of(args::read_text(a, "save_download", "name"), args::read_bytes(a, "save_download", "data"));
      },
      [body = c.save_download, one_at_a_time](NameBytes& file) {
        std::lock_guard lock(*one_at_a_time);
        return body(std::get<0>(file), std::get<1>(file));
      }));

  using TargetData = std::tuple<Target, std::string>;
  table.add(command<TargetData>(
      "print_raw", kApp, RunsOn::worker, kPrintMessageLimit,
      [c](const json& a) {
        auto target = read_target(c, a, "print_raw");
        // An unreadable target returns at once, so its error wins over a missing data field.
        if (!target) return Result<TargetData>(make_error(target.error()));
        return all_of(std::move(target), args::read_text(a, "print_raw", "data"));
      },
      [body = c.print_raw](TargetData& job) { return body(std::get<0>(job), std::get<1>(job)); }));

  table.add(command<Target>(
      "printer_status", kApp, RunsOn::worker, kSmallMessage,
      [c](const json& a) { return read_target(c, a, "printer_status"); },
      [body = c.printer_status](Target& target) {
        // A status check that cannot be made reads as "ready", never as an error.
        try {
          CommandResult status = body(target);
          // A failed result is swapped for a null success, the same answer as a thrown exception
          // below.
          return status.ok() ? status : CommandResult::success(nullptr);
        } catch (...) {
          return CommandResult::success(nullptr);
        }
      }));

  using UrlSession = std::tuple<std::string, std::optional<std::string>>;
  table.add(command<UrlSession>(
      "edevlet_get", kApp, RunsOn::worker, kSmallMessage,
      [](const json& a) {
        // session may be absent; only its presence with a wrong type should fail the read.
        return all_of(args::read_text(a, "edevlet_get", "url"), args::read_optional_text(a, "edevlet_get", "session"));
      },
      [body = c.edevlet_get](UrlSession& request) { return body(std::get<0>(request), std::get<1>(request)); }));
}

CommandBridge::CommandBridge(const NativeCommands& commands, MainThread& main_thread, Runtime* runtime)
    : table_(main_thread, runtime) {
  // The table is filled once here; handle() only looks entries up, never adds.
  add_native_commands(table_, commands);
}

std::string CommandBridge::not_found_text(std::string_view name) {
  std::string text = "Command ";
  text.append(name).append(" not found");
  return text;
}

bool CommandBridge::handle(std::string_view name, const nlohmann::json& args, Reply reply) {
  const Command* command = table_.find(name);
  if (command == nullptr) return false;
  // The reply is moved into the table's run, which owns calling it; this method only reports that
  // the name was found.
  table_.run(*command, args, nullptr, std::move(reply));
  return true;
}

}  // namespace tamrel
