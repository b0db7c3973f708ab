#pragma once
// The constants that tamrel-gen-context writes at build time (generated_context.cpp)
// from shell.json, the capability file and the built front end. Internal to the
// context module: everything else reads them through AppContext.

#include "context/app_context.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace tamrel::context::generated {

struct Config {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view dev_url;
  std::string_view window_label;
  std::string_view window_url;
  std::string_view window_title;
  double width, height, min_width, min_height;
  bool resizable;
  std::string_view csp;
  std::span<const std::string_view> updater_endpoints;
  std::string_view updater_pubkey;
  std::span<const std::string_view> bundle_icons;
  std::string_view package_name;
  std::string_view package_description;
  std::string_view crate_name;
};

extern const Config kConfig;
// Sorted by path, so that lookups can bisect.
extern const std::span<const AssetTable::Entry> kAssets;
extern const std::string_view kScriptHash;
// Resolved from the capability file: sorted "plugin:SERVICE|COMMAND" names, the
// window labels they apply to, and the URL patterns of plugin:opener|open_url.
extern const std::span<const std::string_view> kGrantedCommands;
extern const std::span<const std::string_view> kGrantedWindows;
extern const std::span<const std::string_view> kOpenUrlScope;
// 32 x 32 RGBA.
extern const std::span<const std::uint8_t> kWindowIcon;

}  // namespace tamrel::context::generated
