#pragma once
// The few file-system operations saving needs, behind an interface so that tests
// can make them fail on purpose.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrel::downloads {

struct Created {
  enum class Outcome { created, taken, failed };
  Outcome outcome = Outcome::failed;
  std::string error;  // the system's description when failed
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Whether anything is there, without following a final link: files, folders and
  // dangling links all count. A query that fails counts as nothing.
  virtual bool exists(const std::string& path) = 0;
  // Whether a folder is there (following links).
  virtual bool is_directory(const std::string& path) = 0;
  // The whole file, or nothing when it cannot be read.
  virtual std::optional<std::string> read_file(const std::string& path) = 0;
  // Creates a new file with these bytes; never replaces anything and never follows
  // a link: anything already under the path gives `taken`.
  virtual Created create_new_file(const std::string& path, const std::vector<std::uint8_t>& bytes) = 0;
};

// The real file system (POSIX calls).
FileSystem& system_file_system();

}  // namespace tamrel::downloads
