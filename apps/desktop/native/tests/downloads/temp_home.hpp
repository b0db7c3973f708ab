/*
 * Provides TempHome, a home folder made for one test under the system temp directory through
 * posix::TempFolder. It can also write user-dirs.dirs into that home or into a separate config
 * home.
 */
#pragma once
// A throw-away home folder for one test, removed afterwards.

#include "lib/posix.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace tamrel::downloads::testing {

class TempHome {
 public:
  // made throws runtime_error with the system's text when the folder cannot be made, so a test
  // fails at once instead of running without a home.
  TempHome() : folder_(made(tamrel::posix::TempFolder::make(std::filesystem::temp_directory_path(), "tamrel-home"))) {}

  [[nodiscard]] const std::filesystem::path& path() const { return folder_.path(); }

  // Writes $HOME/.config/user-dirs.dirs (or under config_home when given).
  void write_user_dirs(const std::string& text, const std::filesystem::path& config_home = {}) const {
    // An empty config_home means $HOME/.config, where the downloads search looks when no config
    // home is set.
    auto folder = config_home.empty() ? path() / ".config" : config_home;
    std::filesystem::create_directories(folder);
    // Opens in binary mode and truncates, so a second call replaces the earlier text exactly as
    // given.
    std::ofstream(folder / "user-dirs.dirs", std::ios::binary) << text;
  }

 private:
  static tamrel::posix::TempFolder made(tamrel::Result<tamrel::posix::TempFolder> folder) {
    if (!folder) throw std::runtime_error("cannot make a home folder: " + folder.error());
    return std::move(folder).value();
  }
  tamrel::posix::TempFolder folder_;
};

}  // namespace tamrel::downloads::testing
