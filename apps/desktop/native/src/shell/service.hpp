#pragma once
// What a shell service sees of the shell: the interface a service implements
// ("plugin:SERVICE|COMMAND" calls), and the host it is initialised with.
// Header-only on purpose: other modules (the updater) implement ShellService
// without linking the GTK layer.
//
// Threads: handle() and init() are called on the main thread. A ServiceReply may be
// called from any thread, exactly once; the shell moves the answer to the main
// thread. ChannelSender and ResourceTable are thread-safe.

#include "context/app_context.hpp"
#include "lib/command_result.hpp"
#include "lib/result.hpp"
#include "lib/runtime.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::shell {

using ServiceReply = std::function<void(CommandResult)>;

// One call of a service command, already checked against the window's permissions.
struct ServiceCall {
  std::string command;     // "open_url" for "plugin:opener|open_url"
  nlohmann::json args;     // always an object
  nlohmann::json options;  // the page's third invoke() value, or null
};

// Native → page messages of one page channel ("__CHANNEL__:<id>" arguments).
// Messages carry increasing indexes from 0; the page delivers them in index order.
class ChannelSender {
 public:
  virtual ~ChannelSender() = default;
  virtual void send(std::uint64_t index, const nlohmann::json& message) = 0;
  virtual void end(std::uint64_t index) = 0;
};

// A native object held for the page under a numeric resource id ("rid").
class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    std::uint32_t rid = next_++;
    items_.emplace(rid, std::move(resource));
    return rid;
  }
  template <class T>
  std::shared_ptr<T> get(std::uint32_t rid) const {
    std::lock_guard lock(mutex_);
    auto found = items_.find(rid);
    return found == items_.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
  }
  // False when no resource has that id.
  bool close(std::uint32_t rid) {
    std::shared_ptr<Resource> dropped;  // released outside the lock
    std::lock_guard lock(mutex_);
    auto found = items_.find(rid);
    if (found == items_.end()) return false;
    dropped = std::move(found->second);
    items_.erase(found);
    return true;
  }
  [[nodiscard]] std::size_t size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::shared_ptr<Resource>> items_;
  std::uint32_t next_ = 1;
};

class ServiceHost {
 public:
  virtual ~ServiceHost() = default;
  [[nodiscard]] virtual const context::AppContext& context() const = 0;
  virtual MainThread& main_thread() = 0;
  virtual ResourceTable& resources() = 0;
  // The sender for a channel argument ("__CHANNEL__:<id>"); an error text otherwise.
  virtual Result<std::shared_ptr<ChannelSender>> open_channel(const nlohmann::json& arg) = 0;
  // Ends the event loop and starts the program anew (exit status 0).
  virtual void request_restart() = 0;
};

// The updater service's commands, the same whether the updater is there or not.
inline std::vector<std::string_view> updater_commands() {
  return {"check", "download", "download_and_install", "install"};
}

class ShellService {
 public:
  virtual ~ShellService() = default;
  // The service's part of "plugin:NAME|command".
  [[nodiscard]] virtual std::string_view name() const = 0;
  // The commands it takes: each becomes an entry of the command table (run on the
  // main thread, granted by the window's capability, messages up to kSmallMessage).
  [[nodiscard]] virtual std::vector<std::string_view> commands() const = 0;
  // Called once while the application is built, with the context available.
  virtual Result<void> init(ServiceHost& host) {
    (void)host;
    return {};
  }
  // Takes the call and replies exactly once; false when the command is not supported.
  virtual bool handle(const ServiceCall& call, ServiceReply reply) = 0;
};

}  // namespace tamrel::shell
