#include "downloads/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tamrel::downloads {

namespace {

std::string describe_errno(int error) { return std::system_category().message(error); }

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

class PosixFileSystem final : public FileSystem {
 public:
  bool exists(const std::string& path) override {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
  }

  bool is_directory(const std::string& path) override {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  std::optional<std::string> read_file(const std::string& path) override {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
  }

  Created create_new_file(const std::string& path, const std::vector<std::uint8_t>& bytes) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      // EEXIST: someone took the name since it was looked at (O_EXCL also refuses
      // any link, dangling or not).
      if (errno == EEXIST) return {Created::Outcome::taken, {}};
      return {Created::Outcome::failed, describe_errno(errno)};
    }
    int error = write_all(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) return {Created::Outcome::failed, describe_errno(error)};
    return {Created::Outcome::created, {}};
  }
};

}  // namespace

FileSystem& system_file_system() {
  static PosixFileSystem instance;
  return instance;
}

}  // namespace tamrel::downloads
