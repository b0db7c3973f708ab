#pragma once
// The page → native call path, free of GTK: parsing the bridge message, checking
// who sent it, routing it to a shell service or the command bridge, and encoding
// the one answer the page receives.

#include "lib/command_result.hpp"
#include "lib/result.hpp"
#include "shell/service.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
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
};

inline constexpr std::string_view kAppOrigin = "shell://localhost";

// Message text: "<origin>\n<1|0>\n<call JSON>", the call being
// {"cmd": text, "args": object (absent = {}), "options": any}.
Result<std::pair<CallOrigin, PageCall>> parse_message(std::string_view text);

// The page's view of an answer: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
std::string encode_answer(const CommandResult& result);

// Routes "plugin:SERVICE|COMMAND" calls to the registered services.
class ServiceRouter {
 public:
  void add(std::shared_ptr<ShellService> service);
  // Replaces a service of the same name (used to plug a module's service in).
  void replace(std::shared_ptr<ShellService> service);
  [[nodiscard]] ShellService* find(std::string_view service_name) const;
  [[nodiscard]] const std::map<std::string, std::shared_ptr<ShellService>, std::less<>>& services() const {
    return services_;
  }
  // Answers exactly once: the service's answer, or "not supported".
  void route(std::string_view full_command, const nlohmann::json& args, const nlohmann::json& options,
             ServiceReply reply) const;

 private:
  std::map<std::string, std::shared_ptr<ShellService>, std::less<>> services_;
};

// Splits "plugin:opener|open_url" into {"opener", "open_url"}; nothing when malformed.
std::optional<std::pair<std::string_view, std::string_view>> split_service_command(std::string_view name);

class CallDispatcher {
 public:
  using PermissionCheck = std::function<bool(std::string_view command, const CallOrigin& origin)>;
  using NativeHandler = std::function<bool(std::string_view name, const nlohmann::json& args, ServiceReply reply)>;

  CallDispatcher(PermissionCheck allowed, NativeHandler native, const ServiceRouter& router)
      : allowed_(std::move(allowed)), native_(std::move(native)), router_(router) {}

  // Answers every message exactly once, whatever it holds.
  void dispatch(std::string_view message, ServiceReply reply) const;
  void dispatch(const CallOrigin& origin, const PageCall& call, ServiceReply reply) const;

  static std::string refused_origin_text() { return "calls are accepted only from the application page"; }
  static std::string permission_text(std::string_view command);

 private:
  PermissionCheck allowed_;
  NativeHandler native_;
  const ServiceRouter& router_;
};

// A reply that passes on only its first answer, and answers "the call was dropped"
// when the last copy goes away unanswered.
ServiceReply answer_once(ServiceReply reply);

}  // namespace tamrel::shell
