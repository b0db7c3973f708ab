#pragma once
// Unpacks a gzip-compressed tar (the update package) into an empty folder.
// Every entry must stay inside that folder: absolute paths, ".." parts, and links
// pointing outside are refused, and so is any entry that is not a file, folder,
// symbolic link or hard link. A refused archive fails as a whole.

#include "lib/result.hpp"

#include <filesystem>

namespace tamrel::updater {

Result<void> unpack_tar_gz(const std::filesystem::path& archive, const std::filesystem::path& into);

}  // namespace tamrel::updater
