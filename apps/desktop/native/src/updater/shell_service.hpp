#pragma once
// The updater as a shell service: "plugin:updater|check" and
// "plugin:updater|download_and_install". A release found by check is held in the
// shell's resource table under its "rid" until the page closes it
// ("plugin:resources|close") or installs it.

#include "shell/service.hpp"
#include "updater/updater.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tamrel::updater {

// What the page's release handle holds.
class ReleaseResource : public shell::Resource {
 public:
  explicit ReleaseResource(Release release) : release(std::move(release)) {}
  const Release release;
  // Set once an installation of it was asked for: the page may try it again.
  std::atomic<bool> install_asked{false};
};

class UpdaterService : public shell::ShellService {
 public:
  // Builds the updater from the host's context once the application is built.
  using Factory = std::function<Result<std::shared_ptr<Updater>>(const context::AppContext&)>;
  // Where blocking work runs (the runtime's blocking pool in the program).
  using Spawn = std::function<void(std::function<void()>)>;

  UpdaterService(Factory factory, Spawn spawn);

  [[nodiscard]] std::string_view name() const override { return "updater"; }
  [[nodiscard]] std::vector<std::string_view> commands() const override { return shell::updater_commands(); }
  Result<void> init(shell::ServiceHost& host) override;
  bool handle(const shell::ServiceCall& call, shell::ServiceReply reply) override;

 private:
  void check(const shell::ServiceCall& call, shell::ServiceReply reply);
  void download_and_install(const shell::ServiceCall& call, shell::ServiceReply reply);
  // Runs `work` through spawn_; a refused spawn is answered as a failure instead.
  void run_answered(shell::ServiceReply reply, std::function<void(const shell::ServiceReply&)> work);

  Factory factory_;
  Spawn spawn_;
  shell::ServiceHost* host_ = nullptr;
  std::shared_ptr<Updater> updater_;
  // The release the last check offered: a newer offer replaces it (the page checks
  // every six hours and keeps only the latest offer), unless it is being installed.
  std::shared_ptr<std::mutex> offered_mutex_ = std::make_shared<std::mutex>();
  std::shared_ptr<std::optional<std::uint32_t>> offered_ = std::make_shared<std::optional<std::uint32_t>>();
  std::string unavailable_;  // why the updater could not be built, answered to every call
};

// Reads the "headers" argument: absent or null, a list of [name, value] pairs,
// or an object of names to values.
Result<std::vector<net::Header>> read_headers(const nlohmann::json& args, std::string_view command);

// The program's updater service: HTTPS client, the compiled-in settings and the
// installation the program was started from.
std::shared_ptr<shell::ShellService> make_shell_service();

}  // namespace tamrel::updater
