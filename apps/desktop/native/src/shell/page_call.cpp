/*
 * Turns bridge messages from the page into command calls and encodes their answers. A message is
 * an origin line, a top-frame line and a JSON body with cmd, args and options; parse_message reads
 * it, lifting long plain strings out before the JSON reader and putting them back after.
 * CallDispatcher::dispatch refuses messages too large for any command, parses small ones on the
 * main thread and long ones on a worker, then checks origin, grant and the command's own size
 * limit before table_.run. Every reply first goes through answer_once, so each call is answered
 * exactly once, with a failure when its reply is dropped unanswered.
 */
#include "shell/page_call.hpp"

#include "bridge/command_bridge.hpp"
#include "lib/json_text.hpp"

#include <atomic>
#include <exception>

namespace tamrel::shell {

namespace {

// Service commands are named "plugin:<service>|<command>"; add_service builds these names and
// split_service_command takes them apart.
constexpr std::string_view kPluginPrefix = "plugin:";

// Must be called from inside a catch block: the bare throw rethrows the exception being handled.
CommandResult failure_of_current_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    return CommandResult::failure(e.what());
  } catch (...) {
    return CommandResult::failure("unexpected native error");
  }
}

}  // namespace

namespace {

// The JSON reader takes a character at a time: half a second for a file's 14 MB of
// base64. Long texts of plain printable ASCII without escapes (such a file) are cut
// out before it reads the call and put back after, each in one copy.
constexpr std::size_t kLongText = std::size_t{64} << 10;
constexpr std::string_view kLiftedMark = "\\u0000lifted:";

struct Lifted {
  std::string json;                     // the call with each long text as a mark
  // These are views into the message, which must stay alive until restore_long_texts has copied
  // them out.
  std::vector<std::string_view> texts;  // the long texts, in order
};

// A string ends at its closing quote unless a backslash comes first; plain means every byte is
// printable ASCII (0x20 to 0x7E). A string of at least 65536 such bytes that is not a key is
// replaced by a mark, while strings with escapes are skipped whole so the scan stays in step with
// string boundaries.
Lifted lift_long_texts(std::string_view json) {
  Lifted out;
  std::size_t copied = 0;
  for (std::size_t at = 0; at < json.size(); ++at) {
    if (json[at] != '"') continue;
    std::size_t end = at + 1;
    bool plain = true;
    while (end < json.size() && json[end] != '"' && json[end] != '\\') {
      auto c = static_cast<unsigned char>(json[end]);
      plain = plain && c >= 0x20 && c < 0x7F;
      ++end;
    }
    if (end < json.size() && json[end] == '\\') {
      // A text with escapes: skip it whole, escape by escape.
      for (++end; end < json.size() && json[end] != '"'; ++end) {
        // The escaped character is skipped so that \" does not end the string.
        if (json[end] == '\\') ++end;
      }
      // at rests on the closing quote; the loop's increment moves past it.
      at = end;
      continue;
    }
    // A string followed, after whitespace, by a colon is a key; keys are never lifted.
    auto next = json.find_first_not_of(" \t\r\n", end + 1);
    const bool is_key = next != std::string_view::npos && json[next] == ':';
    // end < json.size() requires a closing quote, so an unterminated string is left for the parser
    // to reject.
    if (plain && !is_key && end < json.size() && end - at - 1 >= kLongText) {
      // Copies from the last cut through the opening quote; setting copied to end leaves the
      // closing quote to be copied with the next part.
      out.json.append(json.substr(copied, at + 1 - copied));
      out.json.append(kLiftedMark).append(std::to_string(out.texts.size()));
      out.texts.push_back(json.substr(at + 1, end - at - 1));
      copied = end;
    }
    at = end;
  }
  // With nothing lifted out.json stays incomplete; parse_message then reads the original text
  // instead.
  if (out.texts.empty()) return out;
  out.json.append(json.substr(copied));
  return out;
}

// Puts the lifted texts back where their marks are.
void restore_long_texts(nlohmann::json& value, const std::vector<std::string_view>& texts) {
  if (value.is_structured()) {
    // Iterating an object yields its values, not its keys, which matches keys never being lifted.
    for (auto& item : value) restore_long_texts(item, texts);
    return;
  }
  if (!value.is_string()) return;
  const auto& text = value.get_ref<const std::string&>();
  const std::string_view mark("\0lifted:", 8);
  if (!text.starts_with(mark)) return;
  const std::string digits = text.substr(mark.size());
  // At most six digits keeps std::stoul in range; a mark with anything else, or an index past the
  // lifted texts, is left as it is.
  if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return;
  const auto index = std::stoul(digits);
  if (index < texts.size()) value = std::string(texts[index]);
}

}  // namespace

Result<std::pair<CallOrigin, PageCall>> parse_message(std::string_view text) {
  auto first = text.find('\n');
  if (first == std::string_view::npos) return make_error("malformed bridge message");
  auto second = text.find('\n', first + 1);
  if (second == std::string_view::npos) return make_error("malformed bridge message");

  CallOrigin origin;
  origin.origin = std::string(text.substr(0, first));
  // Only an exact "1" marks the top frame.
  origin.top_frame = text.substr(first + 1, second - first - 1) == "1";

  auto lifted = lift_long_texts(text.substr(second + 1));
  auto parsed = json_text::parse(lifted.texts.empty() ? text.substr(second + 1) : std::string_view(lifted.json));
  if (!parsed) return make_error("malformed bridge message: " + parsed.error());
  auto& body = parsed.value();
  if (!lifted.texts.empty()) restore_long_texts(body, lifted.texts);
  if (!body.is_object()) return make_error("malformed bridge message");
  auto cmd = body.find("cmd");
  if (cmd == body.end() || !cmd->is_string()) return make_error("malformed bridge message: no command name");

  PageCall call;
  call.command = cmd->get<std::string>();
  // The size counts the whole message with its two header lines, and later applies to each
  // command's own limit.
  call.message_size = text.size();
  if (auto args = body.find("args"); args != body.end() && !args->is_null()) {
    // A missing or null args keeps the default; anything else that is not an object, such as [1],
    // is refused.
    if (!args->is_object()) return make_error("invalid args for command `" + call.command + "`: not an object");
    call.args = std::move(*args);
  }
  if (auto options = body.find("options"); options != body.end()) call.options = std::move(*options);
  return std::pair{std::move(origin), std::move(call)};
}

std::string encode_answer(const CommandResult& result) {
  // Invalid UTF-8 becomes U+FFFD rather than making dump throw.
  nlohmann::json answer = result.ok() ? nlohmann::json{{"ok", true}, {"value", result.value()}}
                                      : nlohmann::json{{"ok", false}, {"error", result.error()}};
  // Texts from tools and files may hold broken UTF-8; never let that lose the answer.
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::pair<std::string_view, std::string_view>> split_service_command(std::string_view name) {
  if (!name.starts_with(kPluginPrefix)) return std::nullopt;
  name.remove_prefix(kPluginPrefix.size());
  auto bar = name.find('|');
  // "plugin:files|open" gives ("files", "open"); an empty service, an empty command or no bar
  // gives nullopt, and the first bar splits, so "plugin:a|b|c" gives ("a", "b|c").
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) return std::nullopt;
  return std::pair{name.substr(0, bar), name.substr(bar + 1)};
}

void add_service(CommandTable& table, const std::shared_ptr<ShellService>& service) {
  const std::string prefix = std::string(kPluginPrefix) + std::string(service->name()) + "|";
  for (auto name : service->commands()) {
    Command entry;
    entry.name = prefix + std::string(name);
    entry.grant = Grant::capability;
    entry.runs_on = RunsOn::main;
    entry.max_message = kSmallMessage;
    // The entry holds its own copy of the name and a share of the service, so it stays usable
    // after this loop ends.
    entry.run = [service, name = std::string(name)](const nlohmann::json& args, const nlohmann::json& options,
                                                    const Reply& reply) {
      // handle returns false for a command the service does not take.
      if (!service->handle(ServiceCall{name, args, options}, reply)) reply(CommandResult::failure("not supported"));
    };
    table.add(std::move(entry));
  }
}

std::string CallDispatcher::permission_text(std::string_view command) {
  std::string text(command);
  return text.append(" not allowed for this window");
}

void CallDispatcher::dispatch(std::string message, ServiceReply reply) const {
  reply = answer_once(std::move(reply));
  // The largest limit of any command: a message above it could not pass any command's check, so it
  // is refused before any reading.
  if (message.size() > table_.largest_message()) {
    return reply(CommandResult::failure(too_large_text(message.size(), "the bridge", table_.largest_message())));
  }
  if (message.size() <= kReadOnMainLimit) {
    auto parsed = parse_message(message);
    if (!parsed) return reply(CommandResult::failure(parsed.error()));
    return dispatch(parsed.value().first, parsed.value().second, std::move(reply));
  }
  // A long message is read on a worker; the call then goes on from the main thread.
  auto text = std::make_shared<std::string>(std::move(message));
  MainThread* main = &table_.main_thread();
  table_.off_main(
      [this, text, main, reply] {
        auto parsed = std::make_shared<Result<std::pair<CallOrigin, PageCall>>>(parse_message(*text));
        text->clear();
        text->shrink_to_fit();
        main->post([this, parsed, reply] {
          if (!*parsed) return reply(CommandResult::failure(parsed->error()));
          dispatch(parsed->value().first, parsed->value().second, reply);
        });
      },
      [reply](std::string error) { reply(CommandResult::failure(std::move(error))); });
}

void CallDispatcher::dispatch(const CallOrigin& origin, const PageCall& call, ServiceReply reply) const {
  reply = answer_once(std::move(reply));
  try {
    // Every command is refused unless it comes from the application's origin in the top frame.
    if (origin.origin != kAppOrigin || !origin.top_frame) {
      return reply(CommandResult::failure(refused_origin_text()));
    }
    const bool service_name = call.command.starts_with(kPluginPrefix);
    // Service names are checked before they are looked up: an unknown one says no more than a refused one.
    if (service_name && !allowed_(call.command, origin)) {
      return reply(CommandResult::failure(permission_text(call.command)));
    }
    const Command* command = table_.find(call.command);
    if (command == nullptr) {
      return reply(
          CommandResult::failure(service_name ? "not supported" : CommandBridge::not_found_text(call.command)));
    }
    // Capability commands need allowed_, which service names already passed above; other commands
    // are granted only to the window labelled "main".
    const bool granted = command->grant == Grant::capability ? service_name || allowed_(call.command, origin)
                                                             : origin.window_label == "main";
    if (!granted) return reply(CommandResult::failure(permission_text(call.command)));
    if (call.message_size > command->max_message) {
      return reply(CommandResult::failure(too_large_text(call.message_size, call.command, command->max_message)));
    }
    table_.run(*command, call.args, call.options, reply);
  } catch (...) {
    reply(failure_of_current_exception());
  }
}

namespace {

// Shared by every copy of one answer_once wrapper; when the last copy goes without an answer, the
// destructor sends a failure, catching anything the reply throws since a destructor must not
// throw.
struct OnceState {
  explicit OnceState(ServiceReply r) : reply(std::move(r)) {}
  ~OnceState() {
    // exchange makes the wrapper and the destructor race for one flag, so only one of them
    // answers, even across threads.
    if (!answered.exchange(true)) {
      try {
        reply(CommandResult::failure("the call was dropped without an answer"));
      } catch (...) {
      }
    }
  }
  OnceState(const OnceState&) = delete;
  OnceState& operator=(const OnceState&) = delete;
  ServiceReply reply;
  std::atomic<bool> answered{false};
};

}  // namespace

// A second call to the returned reply is ignored; wrapping an already wrapped reply just adds one
// more state in front of it.
ServiceReply answer_once(ServiceReply reply) {
  auto state = std::make_shared<OnceState>(std::move(reply));
  return [state](CommandResult result) {
    if (!state->answered.exchange(true)) state->reply(std::move(result));
  };
}

}  // namespace tamrel::shell
