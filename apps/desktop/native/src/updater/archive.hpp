#pragma once
// Unpacks a gzip-compressed tar (the update package) into an empty folder.
// Every entry must stay inside that folder: absolute paths, ".." parts, and links
// pointing outside are refused, and so is any entry that is not a file, folder,
// symbolic link or hard link. A refused archive fails as a whole.

#include "lib/result.hpp"

#include <filesystem>
#include <string>

namespace tamrel::updater {

// A relative `into` is taken from the working folder.
Result<void> unpack_tar_gz(const std::filesystem::path& archive, const std::filesystem::path& into);

// Whether the path rel inside the folder open as root_fd resolves, through every
// link on the way, without leaving the folder: 0, or the errno of the refusal (EXDEV
// when it leaves). The first asks the kernel (openat2 with RESOLVE_BENEATH); the
// second walks component by component with O_NOFOLLOW, for kernels without it.
int resolve_beneath(int root_fd, const std::string& rel);
int resolve_beneath_by_hand(int root_fd, const std::string& rel);

}  // namespace tamrel::updater
