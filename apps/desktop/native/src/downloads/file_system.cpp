#include "downloads/file_system.hpp"

#include "lib/files.hpp"
#include "lib/system_text.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace tamrel::downloads {

namespace {

std::string random_suffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::array<unsigned char, 10> noise{};
  if (::getrandom(noise.data(), noise.size(), 0) != static_cast<ssize_t>(noise.size())) {
    auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (auto& b : noise) b = static_cast<unsigned char>(now >>= 3);
  }
  std::string suffix;
  for (unsigned char b : noise) suffix += kLetters[b % (sizeof kLetters - 1)];
  return suffix;
}

// Writes everything, resuming after partial writes and interruptions; 0 or errno.
int write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= std::size_t(written);
  }
  return 0;
}

// Copies the source into fd a buffer at a time; empty, or why it stopped (the source's
// own text, or the system's description of a failed write).
std::string copy_all(int fd, const ByteSource& source) {
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  for (;;) {
    auto got = source(buffer.data(), buffer.size());
    if (!got) return got.error();
    if (got.value() == 0) return {};
    if (int error = write_all(fd, buffer.data(), std::min(got.value(), buffer.size())); error != 0) {
      return system_text(error);
    }
  }
}

// Whether a folder is there (following links).
bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A parent made on the way keeps u+wx whatever the umask says, or the next level could
// not be made in it (what `mkdir -p` does too).
void keep_user_access(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return;
  mode_t wanted = (info.st_mode & 07777) | S_IWUSR | S_IXUSR;
  if ((info.st_mode & 07777) != wanted) ::chmod(folder.c_str(), wanted);
}

class PosixFileSystem final : public FileSystem {
 public:
  bool exists(const std::string& path) override {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
  }

  std::string make_folders(const std::string& path) override {
    // Each level from the root down; "a//b" and a trailing slash add no empty levels.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
      std::string level = path.substr(0, end);
      bool last = end == std::string::npos;
      if (!level.empty() && level.back() != '/' && !is_directory(level)) {
        if (::mkdir(level.c_str(), 0777) == 0) {
          if (!last) keep_user_access(level);
        } else if (errno != EEXIST) {
          return system_text(errno);
        }
      }
      if (last) break;
    }
    return is_directory(path) ? std::string() : system_text(ENOTDIR);
  }

  std::optional<std::string> read_file(const std::string& path) override { return tamrel::read_file(path); }

  Staged write_hidden(const std::string& folder, const ByteSource& source) override {
    // A short fixed prefix: the export's own name could make the hidden one too long.
    int fd = -1;
    std::string path;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      path = folder + "/.tamrel-save-" + random_suffix();
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) return make_error(system_text(errno));
    }
    if (fd < 0) return make_error(system_text(EEXIST));
    std::string failure = copy_all(fd, source);
    if (failure.empty() && ::fsync(fd) != 0) failure = system_text(errno);
    if (::close(fd) != 0 && failure.empty() && errno != EINTR) failure = system_text(errno);
    if (!failure.empty()) {
      ::unlink(path.c_str());
      return make_error(failure);
    }
    return path;
  }

  Created place(const std::string& staged, const std::string& path) override {
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
      return Placed::created;
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system without the no-replace rename: a hard link is refused just as
      // atomically when the name is taken.
      if (::link(staged.c_str(), path.c_str()) == 0) {
        ::unlink(staged.c_str());
        return Placed::created;
      }
      error = errno;
    }
    if (error == EEXIST) return Placed::taken;
    return make_error(system_text(error));
  }

  void remove(const std::string& path) override { ::unlink(path.c_str()); }
};

}  // namespace

ByteSource bytes_of(const std::vector<std::uint8_t>& bytes) {
  return [&bytes, at = std::size_t{0}](std::uint8_t* buffer, std::size_t room) mutable -> Result<std::size_t> {
    std::size_t n = std::min(room, bytes.size() - at);
    if (n > 0) std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    return n;
  };
}

FileSystem& system_file_system() {
  static PosixFileSystem instance;
  return instance;
}

}  // namespace tamrel::downloads
