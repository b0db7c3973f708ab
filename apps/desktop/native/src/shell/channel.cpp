/*
 * Parses channel arguments from the page and delivers channel messages back to it as scripts. Each
 * send or end wraps the index in a JSON payload and turns it into a call of the page's bridge with
 * the channel's callback id. That script is then posted to the main thread to run.
 */
#include "shell/channel.hpp"

#include <charconv>

namespace tamrel::shell {

std::optional<std::uint64_t> parse_channel_arg(const nlohmann::json& arg) {
  constexpr std::string_view prefix = "__CHANNEL__:";
  if (!arg.is_string()) return std::nullopt;
  std::string_view text = arg.get_ref<const std::string&>();
  if (!text.starts_with(prefix)) return std::nullopt;
  text.remove_prefix(prefix.size());
  std::uint64_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // "__CHANNEL__:42" gives 42; an empty id, trailing characters or a value past 64 bits give
  // nothing.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return id;
}

std::string delivery_script(std::uint64_t callback_id, const nlohmann::json& payload) {
  // JSON is a JavaScript expression; broken UTF-8 is replaced rather than thrown.
  return "window.__SHELL_BRIDGE__&&window.__SHELL_BRIDGE__.__deliver(" + std::to_string(callback_id) + "," +
         payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
}

void ShellChannelSender::send(std::uint64_t index, const nlohmann::json& message) {
  deliver({{"index", index}, {"message", message}});
}

void ShellChannelSender::end(std::uint64_t index) { deliver({{"index", index}, {"end", true}}); }

void ShellChannelSender::deliver(nlohmann::json payload) {
  main_thread_.post([run = run_, script = delivery_script(id_, payload)] { run(script); });
}

}  // namespace tamrel::shell
