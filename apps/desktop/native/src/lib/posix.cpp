/*
 * Implements the two owners: Fd closes its descriptor at most once, and TempFolder makes its
 * folder with mkdtemp and deletes it recursively when destroyed.
 */
#include "lib/posix.hpp"

#include "lib/system_text.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace tamrel::posix {

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  // Marking -1 makes a second reset, or the destructor after one, do nothing.
  fd_ = -1;
}

Result<TempFolder> TempFolder::make(const std::filesystem::path& parent, const std::string& prefix) {
  std::string pattern = (parent / (prefix + "-XXXXXX")).string();
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the folder's actual path.
  if (::mkdtemp(pattern.data()) == nullptr) return make_error(system_text(errno));
  return TempFolder(std::filesystem::path(pattern));
}

// The moved-from folder keeps an empty path, so its destructor removes nothing.
TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Failures are absorbed by the error_code, so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tamrel::posix
