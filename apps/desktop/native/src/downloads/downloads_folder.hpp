#pragma once
// Finding the user's Downloads folder the way the desktop does: XDG_DOWNLOAD_DIR in
// user-dirs.dirs (under $XDG_CONFIG_HOME, by default ~/.config), else ~/Downloads.
// Either may not exist yet; saving makes it, as browsers do.

#include "downloads/file_system.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tamrel::downloads {

struct Environment {
  std::optional<std::string> home;             // $HOME, else the user's entry in the password database
  std::optional<std::string> xdg_config_home;  // $XDG_CONFIG_HOME

  static Environment current();
};

// The folder configured by the last valid XDG_DOWNLOAD_DIR line of a user-dirs.dirs
// text: "$HOME/..." (needs home) or an absolute path, in double quotes, with
// backslash escapes. Trailing slashes are dropped.
std::optional<std::string> parse_download_dir(std::string_view user_dirs, const std::optional<std::string>& home);

std::optional<std::string> find_downloads_folder(FileSystem& fs, const Environment& env);

}  // namespace tamrel::downloads
