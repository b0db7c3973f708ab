#pragma once
// A throw-away home folder for one test, removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tamrel::downloads::testing {

class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamrel-home-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~TempHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return root_; }

  // Writes $HOME/.config/user-dirs.dirs (or under config_home when given).
  void write_user_dirs(const std::string& text, const std::filesystem::path& config_home = {}) const {
    auto folder = config_home.empty() ? root_ / ".config" : config_home;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "user-dirs.dirs", std::ios::binary) << text;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace tamrel::downloads::testing
