// A small application context for the shell's tests while the generated one is
// not built: a few pages, the app's granted service commands and a URL scope.
#include "context/app_context.hpp"

#include <array>

namespace tamrel::context {

namespace {

// Defines an application context with no assets. Its asset table finds no path. Permissions grant
// the fixed commands below only to the main window's app page, and URLs are in scope only under
// two https prefixes or mailto. build_app_context fills in the product, window and CSP fields and
// points assets at a table whose script hash page_csp appends. allows matches the entries below
// exactly, and command_count reports their number.
constexpr std::array<std::string_view, 12> kGranted = {
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|version",
    "plugin:app|shell_version",
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    "plugin:process|restart",
    "plugin:resources|close",
    "plugin:updater|check",
    "plugin:updater|download_and_install",
    "plugin:webview|set_webview_zoom",
    "plugin:window|title",
};

}  // namespace

AssetTable::AssetTable(std::span<const Entry> entries, std::string_view script_hash)
    : entries_(entries), script_hash_(script_hash) {}

// Every lookup misses, whatever the path.
std::optional<std::string> AssetTable::get(std::string_view) const { return std::nullopt; }
bool AssetTable::contains(std::string_view) const { return false; }

// The first matching suffix wins, and the test is case-sensitive: "a.mjs" gives text/javascript,
// while "A.HTML" falls through to application/octet-stream.
std::string_view AssetTable::content_type(std::string_view path) {
  auto ends = [&](std::string_view ext) { return path.ends_with(ext); };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js") || ends(".mjs")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".woff2")) return "font/woff2";
  if (ends(".woff")) return "font/woff";
  if (ends(".json")) return "application/json";
  if (ends(".png")) return "image/png";
  if (ends(".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

bool Permissions::allows(std::string_view command, std::string_view window_label, bool from_app_page) const {
  // Both conditions are checked before the list: "plugin:app|name" asked for by a window labelled
  // "settings" is refused.
  if (window_label != "main" || !from_app_page) return false;
  for (auto granted : kGranted) {
    if (granted == command) return true;
  }
  return false;
}

bool Permissions::url_in_scope(std::string_view url) const {
  return url.starts_with("https://tamrel.app/") || url.starts_with("https://takip.tamrel.app/") ||
         url.starts_with("mailto:");
}

std::optional<std::string> Permissions::url_to_open(std::string_view url) const {
  // An in-scope URL is returned unchanged.
  if (!url_in_scope(url)) return std::nullopt;
  return std::string(url);
}

std::size_t Permissions::command_count() const { return kGranted.size(); }

// For a script hash H the result is csp followed by "; script-src 'self' H".
std::string AppContext::page_csp() const { return csp + "; script-src 'self' " + std::string(assets->script_hash()); }

Result<AppContext> build_app_context() {
  // A function-static table keeps c.assets valid after build_app_context returns.
  static const AssetTable table({}, "'sha256-AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA='");
  AppContext c;
  c.product_name = "Tamrel";
  c.version = TAMREL_VERSION;
  c.identifier = "app.tamrel.desktop";
  c.window = {"main", "index.html", "Tamrel", 1280, 800, 960, 600, true};
  c.csp =
      "default-src 'self'; connect-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; img-src 'self' "
      "data:";
  c.assets = &table;
  c.package = {"Tamrel", TAMREL_VERSION, "Tamrel desktop", "tamrel-desktop"};
  return c;
}

}  // namespace tamrel::context
