/*
 * Finds and installs releases. check tries the configured endpoints in order. The first
 * description that parses and whose signature names this version, platform and package file
 * decides, and it is offered only when newer than the running version. download_and_install takes
 * the installing flag, checks the signature before downloading, and streams the package into a
 * private scratch folder while sending Started, Progress and Finished events. It then verifies the
 * file and hands it to the installer. create parses the key and running version once, so later
 * calls rely on both.
 */
#include "updater/updater.hpp"

#include "updater/scratch.hpp"

#include "lib/posix.hpp"
#include "lib/system_text.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tamrel::updater {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A cap on the release description body: 1 << 20 is 1,048,576 bytes.
constexpr std::size_t kMaxDescriptionBytes = 1 << 20;

// Clears the "installing" mark however the installation ends.
class InstallGuard {
 public:
  // exchange(true) returns the previous value, so only the call that found the flag false owns it.
  // A second concurrent install sees true and leaves the flag alone when it ends.
  explicit InstallGuard(std::atomic<bool>& flag) : flag_(flag), owned_(!flag.exchange(true)) {}
  ~InstallGuard() {
    if (owned_) flag_ = false;
  }
  InstallGuard(const InstallGuard&) = delete;
  InstallGuard& operator=(const InstallGuard&) = delete;
  [[nodiscard]] bool owned() const { return owned_; }

 private:
  std::atomic<bool>& flag_;
  bool owned_;
};

// A folder of the download's own in the user's scratch folder, removed afterwards.
Result<posix::TempFolder> download_folder() {
  auto own = scratch_folder(ScratchEnvironment::current());
  if (!own) return make_error("cannot create a folder for the download: " + own.error());
  auto made = posix::TempFolder::make(own.value(), "tamrel-download");
  if (!made) return make_error("cannot create a folder for the download: " + made.error());
  return made;
}

// Coalesces received pieces into progress messages of at least `step` bytes.
class ProgressReporter {
 public:
  // Keeps a reference to the sink, so the sink must outlive the reporter.
  ProgressReporter(const EventSink& sink, std::size_t step) : sink_(sink), step_(step) {}
  void started(std::optional<std::uint64_t> length) {
    sink_(json{{"event", "Started"}, {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
  }
  void received(std::size_t bytes) {
    // Pending bytes pile up until they reach step. With a step of 100000 and chunks of 40000, the
    // third chunk sends 120000, and finished sends a remainder of, say, 20000. A step of 0 sends
    // every non-empty chunk.
    pending_ += bytes;
    if (pending_ >= step_) flush();
  }
  void finished() {
    flush();
    sink_(json{{"event", "Finished"}});
  }

 private:
  void flush() {
    // No Progress event with a length of 0 is sent.
    if (pending_ == 0) return;
    sink_(json{{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
    pending_ = 0;
  }
  const EventSink& sink_;
  std::size_t step_;
  std::uint64_t pending_ = 0;
};

// The last segment of a URL's path.
std::string_view file_of(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  return url.substr(url.rfind('/') + 1);
}

}  // namespace

Result<void> check_signed_release(const PublicKey& key, const Release& release, std::string_view platform) {
  // verify_trusted_comment is applied to the parsed signature here. The package itself is checked
  // by verify_file only after the download.
  auto signature = parse_signature(release.signature);
  if (!signature) return make_error(signature.error());
  if (auto verified = verify_trusted_comment(key, signature.value()); !verified) return verified;
  auto named = read_signed_name(signature.value().trusted_comment);
  if (!named) return make_error(named.error());
  const SignedName& name = named.value();
  if (name.version != release.version)
    return make_error("update signature is for version " + name.version + ", not " + release.version);
  if (name.platform != platform) return make_error("update signature is for " + name.platform);
  if (name.file != file_of(release.url)) return make_error("update signature is for the package " + name.file);
  return {};
}

std::string describe(const net::Failure& failure, std::string_view what) {
  std::string prefix(what);
  // A timeout with "update check failed" gives "update check failed: timed out"; kinds not listed
  // add failure.text after the prefix.
  switch (failure.kind) {
    case net::FailureKind::not_https:
      return prefix + ": only https addresses are allowed";
    case net::FailureKind::tls:
      return prefix + ": the server's certificate was refused: " + failure.text;
    case net::FailureKind::connect:
      return prefix + ": server unreachable: " + failure.text;
    case net::FailureKind::timeout:
      return prefix + ": timed out";
    case net::FailureKind::too_large:
      return prefix + ": answer too large";
    default:
      return prefix + ": " + failure.text;
  }
}

Result<std::shared_ptr<Updater>> Updater::create(UpdaterSettings settings, std::shared_ptr<net::HttpClient> http,
                                                 std::shared_ptr<Installer> installer) {
  // A bad key or running version fails creation; the shell service then answers every call with
  // this reason.
  auto key = parse_public_key(settings.pubkey);
  if (!key) return make_error(key.error());
  auto current = parse_version(settings.current_version);
  if (!current) return make_error("running version: " + current.error());
  return std::shared_ptr<Updater>(
      new Updater(std::move(settings), std::move(current).value(), key.value(), std::move(http), std::move(installer)));
}

Updater::Updater(UpdaterSettings settings, Version current, PublicKey key, std::shared_ptr<net::HttpClient> http,
                 std::shared_ptr<Installer> installer)
    : settings_(std::move(settings)),
      current_(std::move(current)),
      key_(key),
      http_(std::move(http)),
      installer_(std::move(installer)) {}

Result<Release> Updater::fetch_release(const std::string& endpoint, const std::vector<net::Header>& headers) {
  // The https requirement is checked before any request is made.
  if (auto https = require_https(endpoint); !https) return make_error(https.error());
  net::Request request;
  request.url = endpoint;
  request.headers = headers;
  // Accept is added after the caller's headers.
  request.headers.push_back({"Accept", "application/json"});
  request.timeout = settings_.check_timeout;
  request.https_only = true;
  request.max_body_bytes = kMaxDescriptionBytes;
  auto response = http_->get(request);
  if (!response) return make_error(describe(response.error(), "update check failed"));
  // Only 200 is accepted: 204 or 304 gives "the server answered HTTP 204" (or 304).
  if (response.value().status != 200)
    return make_error("update check failed: the server answered HTTP " + std::to_string(response.value().status));
  return parse_release(response.value().body, settings_.platform);
}

Result<std::optional<Release>> Updater::check(const std::vector<net::Header>& headers) {
  if (settings_.endpoints.empty()) return make_error("no update address is configured");
  std::string last_error;
  // Running 1.3.0, with endpoint A unreachable and endpoint B offering 1.2.0, the result is an
  // empty optional, and no later endpoint is tried. When every endpoint fails, only the last error
  // is reported.
  for (const auto& endpoint : settings_.endpoints) {
    auto release = fetch_release(endpoint, headers);
    if (!release) {
      last_error = release.error();
      continue;
    }
    // Only a release whose signature names this version is compared (and offered).
    if (auto named = check_signed_release(key_, release.value(), settings_.platform); !named) {
      last_error = named.error();
      continue;
    }
    // Equal or older releases give an empty optional, meaning there is nothing to offer.
    if (std::is_lteq(compare_versions(release.value().parsed, current_))) return std::optional<Release>();
    return std::optional<Release>(std::move(release).value());
  }
  return make_error(last_error);
}

Result<void> Updater::download(const Release& release, const std::vector<net::Header>& headers, const fs::path& into,
                               const EventSink& on_event) {
  // "e": close-on-exec, so that a tool started meanwhile (lp, lpstat) never holds the package.
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(into.c_str(), "wbxe"), &std::fclose);
  if (!out) return make_error("cannot store the download: " + system_text(errno));

  net::Request request;
  request.url = release.url;
  request.headers = headers;
  request.timeout = std::chrono::milliseconds{0};  // a large package on a slow line; stalls still end it
  request.stall_timeout = settings_.download_stall_timeout;
  request.https_only = true;
  request.max_body_bytes = settings_.max_package_bytes;

  ProgressReporter progress(on_event, settings_.progress_step_bytes);
  std::string refusal;
  // A callback stops the stream by returning false and records why in refusal.
  auto on_head = [&](const net::ResponseHead& head) {
    if (head.status != 200) {
      refusal = "update download failed: the server answered HTTP " + std::to_string(head.status);
      return false;
    }
    progress.started(head.content_length);
    return true;
  };
  auto on_chunk = [&](std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size()) {
      refusal = "cannot store the download: " + system_text(errno);
      return false;
    }
    progress.received(bytes.size());
    return true;
  };
  auto streamed = http_->get_stream(request, on_head, on_chunk);
  // A recorded refusal is reported before the transport's failure, so the callback's reason wins.
  if (!refusal.empty()) return make_error(refusal);
  if (!streamed) return make_error(describe(streamed.error(), "update download failed"));
  // Data is flushed and synced before Finished is sent, so Finished is only sent for a package on
  // disk.
  if (std::fflush(out.get()) != 0 || ::fsync(::fileno(out.get())) != 0)
    return make_error("cannot store the download: " + system_text(errno));
  progress.finished();
  return {};
}

Result<void> Updater::download_and_install(const Release& release, const std::vector<net::Header>& headers,
                                           const EventSink& on_event) {
  InstallGuard guard(installing_);
  if (!guard.owned()) return make_error("an update is already being installed");
  if (auto https = require_https(release.url); !https) return https;
  // Read before anything is downloaded: a malformed signature needs no download.
  auto signature = parse_signature(release.signature);
  if (!signature) return make_error(signature.error());
  // The same signature check as in check runs again on the release passed in, before any download.
  if (auto named = check_signed_release(key_, release, settings_.platform); !named) return named;

  auto scratch = download_folder();
  if (!scratch) return make_error(scratch.error());
  const fs::path package = scratch.value().path() / "package.tar.gz";
  if (auto downloaded = download(release, headers, package, on_event); !downloaded) return downloaded;
  // The downloaded file is verified against the signature parsed earlier before the installer sees
  // it.
  if (auto verified = verify_file(key_, signature.value(), package); !verified) return verified;
  return installer_->install(package, release.signature);
}

}  // namespace tamrel::updater
