#pragma once
// The compiled-in application context: configuration, the resolved permissions of
// the window `main`, the asset table, package information and the window icon.
// Everything here is a constant generated at build time; nothing is read at run time.

#include "lib/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::context {

// The front end's files, brotli-compressed at build time, looked up by exact path.
class AssetTable {
 public:
  struct Entry {
    std::string_view path;                 // "/index.html", "/assets/…"
    std::span<const std::uint8_t> brotli;  // the compressed bytes
    std::size_t size = 0;                  // the bytes once decompressed (a hint; 0 = unknown)
  };

  // Entries in any order; the generated table comes sorted by path.
  explicit AssetTable(std::span<const Entry> entries, std::string_view script_hash);

  // The decompressed bytes of an exact path, or nothing.
  [[nodiscard]] std::optional<std::string> get(std::string_view path) const;
  [[nodiscard]] bool contains(std::string_view path) const;
  [[nodiscard]] std::span<const Entry> entries() const { return entries_; }
  // "'sha256-…'" of the page's script, added to every served page's policy.
  [[nodiscard]] std::string_view script_hash() const { return script_hash_; }

  // Content type by extension: text/html, text/javascript, text/css, font/woff2, font/woff, …
  static std::string_view content_type(std::string_view path);

 private:
  [[nodiscard]] const Entry* find(std::string_view path) const;

  std::span<const Entry> entries_;
  std::vector<std::uint32_t> by_path_;  // indexes of entries_, sorted by path
  std::string_view script_hash_;
};

// The table generated from the built front end (lives for the whole program).
[[nodiscard]] const AssetTable& generated_assets();

struct WindowConfig {
  std::string label;  // "main"
  std::string url;    // "index.html"
  std::string title;  // "Tamrel"
  double width = 0, height = 0, min_width = 0, min_height = 0;
  bool resizable = true;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // https only
  std::string pubkey;                  // base64 of the two-line minisign public key file
};

// The resolved permission table of the window `main`, generated from the capability
// file at build time (a default-constructed Permissions reads that table).
class Permissions {
 public:
  // Whether a shell service command ("plugin:SERVICE|COMMAND") may run for a call
  // from window `window_label`, coming from an application page (not a remote URL).
  [[nodiscard]] bool allows(std::string_view command, std::string_view window_label, bool from_app_page) const;
  // Whether `plugin:opener|open_url` may open url (the five allowed patterns,
  // matched against the whole normalised URL).
  [[nodiscard]] bool url_in_scope(std::string_view url) const;
  // The normalised URL when it is in scope: what the opener hands on, so that no
  // reading of the URL other than the one checked can widen the scope.
  [[nodiscard]] std::optional<std::string> url_to_open(std::string_view url) const;
  [[nodiscard]] std::size_t command_count() const;
};

// The bundle identifier, "app.tamrel.desktop" (also the keychain service name).
[[nodiscard]] std::string_view app_identifier();
// The running version and the update signing key (base64 of the key file), for
// programs that need them without the whole context.
[[nodiscard]] std::string_view app_version();
[[nodiscard]] std::string_view updater_pubkey();

struct PackageInfo {
  std::string name;         // "Tamrel"
  std::string version;      // "0.1.2"
  std::string description;  // "Tamrel desktop"
  std::string crate_name;   // "tamrel-desktop"
};

struct AppContext {
  std::string product_name;  // "Tamrel"
  std::string version;       // "0.1.2"
  std::string identifier;    // "app.tamrel.desktop"
  std::string dev_url;       // the development server, used only by a development build
  WindowConfig window;
  std::string csp;                        // the configured policy, without the script hash
  std::vector<std::string> bundle_icons;  // "icons/32x32.png", … for the packager
  UpdaterConfig updater;
  Permissions permissions;
  const AssetTable* assets = nullptr;
  PackageInfo package;
  std::span<const std::uint8_t> icon_rgba;  // 32 × 32 RGBA, 4,096 bytes
  int icon_width = 32, icon_height = 32;

  // The policy of a served page: csp + "; script-src 'self' " + the script hash.
  [[nodiscard]] std::string page_csp() const;
};

// Builds the context from the generated constants. Only an internal fault fails it.
Result<AppContext> build_app_context();

}  // namespace tamrel::context
