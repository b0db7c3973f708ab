#pragma once
// Saves a file into the user's Downloads folder without overwriting anything.

#include "downloads/downloads_folder.hpp"
#include "downloads/file_system.hpp"
#include "lib/command_result.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrel::downloads {

// The command: answers the saved file's full path, or "bad_name", "unknown path"
// or the system's description of the I/O error.
CommandResult save_download(const std::string& name, const std::vector<std::uint8_t>& data);

// The same with the bytes read from a source as they are written (a file posted by
// the page): a source that fails leaves nothing in the folder.
CommandResult save_download_streamed(const std::string& name, const ByteSource& source);

// The same over a given file system and environment.
CommandResult save_download_in(FileSystem& fs, const Environment& env, const std::string& name,
                               const std::vector<std::uint8_t>& data);
CommandResult save_download_from(FileSystem& fs, const Environment& env, const std::string& name,
                                 const ByteSource& source);

}  // namespace tamrel::downloads
