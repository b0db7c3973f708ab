#pragma once
// The shell's own services: opener, app, webview, process, resources and the
// updater's placeholder. Platform work sits behind small interfaces
// (Opener, WebviewZoom, Restarter) so the services are tested without a display.

#include "shell/service.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tamrel::shell {

// Hands URLs and files to the desktop.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual Result<void> open_uri(const std::string& uri) = 0;
  // Shows the files selected in the file manager, or opens their folder.
  virtual Result<void> reveal(const std::vector<std::string>& paths) = 0;
};

class WebviewZoom {
 public:
  virtual ~WebviewZoom() = default;
  virtual Result<void> set_zoom(const std::string& label, double value) = 0;
};

// The URL to open, normalised, when url is in the opener's scope; nothing otherwise.
using UrlScope = std::function<std::optional<std::string>(std::string_view url)>;

// plugin:opener|open_url (scoped) and plugin:opener|reveal_item_in_dir.
class OpenerService : public ShellService {
 public:
  OpenerService(std::shared_ptr<Opener> opener, UrlScope in_scope)
      : opener_(std::move(opener)), in_scope_(std::move(in_scope)) {}
  [[nodiscard]] std::string_view name() const override { return "opener"; }
  [[nodiscard]] std::vector<std::string_view> commands() const override { return {"open_url", "reveal_item_in_dir"}; }
  bool handle(const ServiceCall& call, ServiceReply reply) override;
  // Opens the normalised form of url when it is in scope and, for mailto:, names no
  // attachment; the navigation guard uses this too.
  Result<void> open_in_scope(const std::string& url);
  static std::string out_of_scope_text(std::string_view url);
  // Whether a mailto: URL asks for an attachment ("attach" or "attachment" in its
  // query, in any letter case or percent-encoded): some mail clients attach the
  // local file it names.
  static bool mailto_names_attachment(std::string_view url);

 private:
  std::shared_ptr<Opener> opener_;
  UrlScope in_scope_;
};

// plugin:app|version, name, identifier (and the other read-only app queries).
class AppService : public ShellService {
 public:
  [[nodiscard]] std::string_view name() const override { return "app"; }
  [[nodiscard]] std::vector<std::string_view> commands() const override {
    return {"version", "name", "identifier", "shell_version", "supports_multiple_windows"};
  }
  Result<void> init(ServiceHost& host) override;
  bool handle(const ServiceCall& call, ServiceReply reply) override;

 private:
  const context::AppContext* context_ = nullptr;
};

// plugin:webview|set_webview_zoom.
class WebviewService : public ShellService {
 public:
  explicit WebviewService(std::shared_ptr<WebviewZoom> zoom) : zoom_(std::move(zoom)) {}
  [[nodiscard]] std::string_view name() const override { return "webview"; }
  [[nodiscard]] std::vector<std::string_view> commands() const override { return {"set_webview_zoom"}; }
  bool handle(const ServiceCall& call, ServiceReply reply) override;

 private:
  std::shared_ptr<WebviewZoom> zoom_;
};

// plugin:process|restart.
class ProcessService : public ShellService {
 public:
  [[nodiscard]] std::string_view name() const override { return "process"; }
  [[nodiscard]] std::vector<std::string_view> commands() const override { return {"restart"}; }
  Result<void> init(ServiceHost& host) override;
  bool handle(const ServiceCall& call, ServiceReply reply) override;

 private:
  ServiceHost* host_ = nullptr;
};

// plugin:resources|close.
class ResourcesService : public ShellService {
 public:
  [[nodiscard]] std::string_view name() const override { return "resources"; }
  [[nodiscard]] std::vector<std::string_view> commands() const override { return {"close"}; }
  Result<void> init(ServiceHost& host) override;
  bool handle(const ServiceCall& call, ServiceReply reply) override;

 private:
  ResourceTable* resources_ = nullptr;
};

// Stands in for the updater when the host gives the shell none:
// every updater command answers "updater not available".
class UpdaterPlaceholder : public ShellService {
 public:
  [[nodiscard]] std::string_view name() const override { return "updater"; }
  [[nodiscard]] std::vector<std::string_view> commands() const override { return updater_commands(); }
  bool handle(const ServiceCall& call, ServiceReply reply) override;
};

}  // namespace tamrel::shell
