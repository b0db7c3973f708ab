#pragma once
// Owners of what the system hands out: a descriptor closed with its owner, and a
// private temporary folder removed with everything in it.

#include "lib/result.hpp"

#include <filesystem>
#include <string>
#include <utility>

namespace tamrel::posix {

// An open descriptor, closed with its owner.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor, if any.
  void reset();

 private:
  int fd_ = -1;
};

// A fresh folder "PREFIX-XXXXXX" (mode 0700) inside `parent`, removed with
// everything in it when its owner goes.
class TempFolder {
 public:
  // The error is the system's text of why the folder could not be made.
  static Result<TempFolder> make(const std::filesystem::path& parent, const std::string& prefix);
  ~TempFolder();
  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&&) = delete;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  explicit TempFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace tamrel::posix
