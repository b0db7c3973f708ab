/*
 * Reads a whole file in 8 KiB chunks through a descriptor held by posix::Fd, which closes it on
 * every return.
 */
#include "lib/files.hpp"

#include "lib/posix.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace tamrel {

std::optional<std::string> read_file(const std::string& path) {
  posix::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  std::string bytes;
  std::array<char, 8192> buffer{};
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n > 0) {
      bytes.append(buffer.data(), static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      if (n < 0) return std::nullopt;
      return bytes;
    }
  }
}

}  // namespace tamrel
