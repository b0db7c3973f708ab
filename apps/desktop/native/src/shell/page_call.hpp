#pragma once
// The page → native call path, free of GTK: parsing the bridge message, checking
// who sent it, routing it to a shell service or the command bridge, and encoding
// the one answer the page receives.

#include "lib/command_result.hpp"
#include "lib/command_table.hpp"
#include "lib/result.hpp"
#include "shell/app_origin.hpp"
#include "shell/service.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tamrel::shell {

// The sender as the bridge transport reports it (from the isolated script world,
// which page code cannot reach).
struct CallOrigin {
  std::string origin;  // "shell://localhost"
  bool top_frame = false;
  std::string window_label = "main";
};

struct PageCall {
  std::string command;
  nlohmann::json args = nlohmann::json::object();
  nlohmann::json options = nullptr;
  std::size_t message_size = 0;  // the bridge message's length in bytes
};

// Messages up to this size are read on the main thread; longer ones (a file being
// saved) on a worker, so the window keeps painting.
inline constexpr std::size_t kReadOnMainLimit = std::size_t{64} << 10;

// Message text: "<origin>\n<1|0>\n<call JSON>", the call being
// {"cmd": text, "args": object (absent = {}), "options": any}.
Result<std::pair<CallOrigin, PageCall>> parse_message(std::string_view text);

// The page's view of an answer: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
std::string encode_answer(const CommandResult& result);

// Puts each of the service's commands in the table as "plugin:SERVICE|COMMAND".
void add_service(CommandTable& table, const std::shared_ptr<ShellService>& service);

// Splits "plugin:opener|open_url" into {"opener", "open_url"}; nothing when malformed.
std::optional<std::pair<std::string_view, std::string_view>> split_service_command(std::string_view name);

// Every page call goes through here: the sender is checked, the message's size
// against the bridge's and then the command's limit, the command is looked up in
// the one table, its grant checked, and it runs on its thread.
class CallDispatcher {
 public:
  using PermissionCheck = std::function<bool(std::string_view command, const CallOrigin& origin)>;

  CallDispatcher(PermissionCheck allowed, const CommandTable& table) : allowed_(std::move(allowed)), table_(table) {}

  // Answers every message exactly once, whatever it holds. A message above the
  // table's largest limit is refused unread.
  void dispatch(std::string message, ServiceReply reply) const;
  void dispatch(const CallOrigin& origin, const PageCall& call, ServiceReply reply) const;

  static std::string refused_origin_text() { return "calls are accepted only from the application page"; }
  static std::string permission_text(std::string_view command);

 private:
  PermissionCheck allowed_;
  const CommandTable& table_;
};

// A reply that passes on only its first answer, and answers "the call was dropped"
// when the last copy goes away unanswered.
ServiceReply answer_once(ServiceReply reply);

}  // namespace tamrel::shell
