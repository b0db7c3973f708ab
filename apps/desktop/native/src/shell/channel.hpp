#pragma once
// Native → page channel messages: each delivery runs
// window.__SHELL_BRIDGE__.__deliver(<callback id>, {"index": n, "message": m})
// or {"index": n, "end": true} in the page. The page's ShellChannel puts them in
// index order, so senders may send from any thread.

#include "shell/service.hpp"

#include <functional>
#include <optional>
#include <string>

namespace tamrel::shell {

// Runs a script in the page's main world; must be called on the main thread and
// must do nothing once the page is gone.
using ScriptRunner = std::function<void(const std::string& script)>;

// The callback id of a "__CHANNEL__:<id>" argument.
std::optional<std::uint64_t> parse_channel_arg(const nlohmann::json& arg);

std::string delivery_script(std::uint64_t callback_id, const nlohmann::json& payload);

class ShellChannelSender : public ChannelSender {
 public:
  ShellChannelSender(std::uint64_t callback_id, ScriptRunner run, MainThread& main_thread)
      : id_(callback_id), run_(std::move(run)), main_thread_(main_thread) {}
  void send(std::uint64_t index, const nlohmann::json& message) override;
  void end(std::uint64_t index) override;
  [[nodiscard]] std::uint64_t callback_id() const { return id_; }

 private:
  void deliver(nlohmann::json payload);
  std::uint64_t id_;
  ScriptRunner run_;
  MainThread& main_thread_;
};

}  // namespace tamrel::shell
