#pragma once
// The few file-system operations saving needs, behind an interface so that tests
// can make them fail on purpose.

#include "lib/result.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tamrel::downloads {

// A placing: the file took the name, or the name was already taken. A failure is
// the system's description.
enum class Placed { created, taken };
using Created = Result<Placed>;

// The hidden file's path, or the system's description of why it was not written.
using Staged = Result<std::string>;

// A file's bytes, a piece at a time: puts at most `room` bytes at `buffer` and answers
// how many it put there (0 once all of them have been given), or why it cannot go on.
using ByteSource = std::function<Result<std::size_t>(std::uint8_t* buffer, std::size_t room)>;

// The bytes of a whole file held in memory.
ByteSource bytes_of(const std::vector<std::uint8_t>& bytes);

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Whether anything is there, without following a final link: files, folders and
  // dangling links all count. A query that fails counts as nothing.
  virtual bool exists(const std::string& path) = 0;
  // Makes the folder and any missing parents, as `mkdir -p` does: the folder with the
  // user's default permissions (0777 less the umask), parents also writable and
  // searchable by the user so that the next level can go in. Empty when the folder
  // is there afterwards (made now or before), else the system's description.
  virtual std::string make_folders(const std::string& path) = 0;
  // The whole file, or nothing when it cannot be read.
  virtual std::optional<std::string> read_file(const std::string& path) = 0;
  // Writes the source's bytes, all of them and to the disk, into a new hidden file in
  // folder. Nothing is left behind when this or the source fails.
  virtual Staged write_hidden(const std::string& folder, const ByteSource& source) = 0;
  // Gives the hidden file its path in the same folder in one step, never replacing
  // anything and never following a link: anything already under the path gives
  // `taken` (and the hidden file stays for the next try).
  virtual Created place(const std::string& staged, const std::string& path) = 0;
  // Removes a file; a failure is ignored.
  virtual void remove(const std::string& path) = 0;
};

// The real file system (POSIX calls).
FileSystem& system_file_system();

}  // namespace tamrel::downloads
