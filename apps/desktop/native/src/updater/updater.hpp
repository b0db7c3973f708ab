#pragma once
// The updater's work, free of the shell: look for a newer release at the update
// endpoint, then download its package with progress, verify its minisign signature
// against the compiled-in key and hand it to the installer. The signature check is
// not optional and plain HTTP is never spoken.
//
// May block: check() and download_and_install() run on the runtime's blocking pool.

#include "lib/result.hpp"
#include "net/http_client.hpp"
#include "updater/installer.hpp"
#include "updater/minisign.hpp"
#include "updater/release.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamrel::updater {

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // tried in order until one answers a description
  std::string pubkey;                  // the configured minisign public key
  std::string current_version;
  std::string platform = std::string(platform_key());
  std::chrono::milliseconds check_timeout{30'000};
  std::chrono::milliseconds download_stall_timeout{60'000};
  std::uint64_t max_package_bytes = 512ull << 20;
  std::size_t progress_step_bytes = 64 << 10;  // progress messages are sent per this many bytes
};

// Receives the progress messages in order:
//   {"event":"Started","data":{"contentLength":n|null}}, then
//   {"event":"Progress","data":{"chunkLength":n}} (their lengths add up to the package size), then
//   {"event":"Finished"} once the whole package is in (before verification and installation).
using EventSink = std::function<void(const nlohmann::json& event)>;

class Updater {
 public:
  // Fails when the configured key cannot be read.
  static Result<std::shared_ptr<Updater>> create(UpdaterSettings settings, std::shared_ptr<net::HttpClient> http,
                                                 std::shared_ptr<Installer> installer);

  // The release on offer when it is newer than the running version; nothing otherwise.
  Result<std::optional<Release>> check(const std::vector<net::Header>& headers);

  // One installation at a time; a second call while one runs fails at once.
  Result<void> download_and_install(const Release& release, const std::vector<net::Header>& headers,
                                    const EventSink& on_event);

  [[nodiscard]] const std::string& current_version() const { return settings_.current_version; }

 private:
  Updater(UpdaterSettings settings, Version current, PublicKey key, std::shared_ptr<net::HttpClient> http,
          std::shared_ptr<Installer> installer);
  Result<Release> fetch_release(const std::string& endpoint, const std::vector<net::Header>& headers);
  Result<void> download(const Release& release, const std::vector<net::Header>& headers,
                        const std::filesystem::path& into, const EventSink& on_event);

  UpdaterSettings settings_;
  Version current_;
  PublicKey key_;
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<Installer> installer_;
  std::atomic<bool> installing_{false};
};

// The release as its signer named it: the trusted comment of its signature reads
// "tamrel VERSION PLATFORM FILE" (scripts/release.sh signs it so), and must name
// the description's version, this platform and the package the URL points at. The
// unsigned description alone could offer an older signed package as an upgrade.
Result<void> check_signed_release(const PublicKey& key, const Release& release, std::string_view platform);

// A failure of the HTTP layer as the page's error text.
std::string describe(const net::Failure& failure, std::string_view what);

}  // namespace tamrel::updater
