#include "downloads/downloads.hpp"

#include "downloads/file_names.hpp"
#include "lib/utf8.hpp"

namespace tamrel::downloads {

namespace {

// Numbers tried before giving up; far beyond any real folder, it only bounds the loop.
constexpr unsigned long kLastNumber = 1'000'000;

std::string join(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

CommandResult save_download_from(FileSystem& fs, const Environment& env, const std::string& name,
                                 const ByteSource& source) {
  if (is_bad_name(name)) return CommandResult::failure("bad_name");
  auto folder = find_downloads_folder(fs, env);
  if (!folder || folder->empty()) return CommandResult::failure("unknown path");
  // A Downloads folder nobody has made yet (a fresh account, a renamed one in
  // user-dirs.dirs) is made rather than refused.
  if (std::string error = fs.make_folders(*folder); !error.empty()) return CommandResult::failure(error);

  // The bytes go to a hidden file first and take their name only once all of them
  // are on the disk: a failed write leaves nothing under the export's name.
  Staged staged = fs.write_hidden(*folder, source);
  if (!staged) return CommandResult::failure(staged.error());

  // The first free name wins: the name itself, then "stem (2).ext", "stem (3).ext", …
  // A name taken between the look and the renaming moves on to the next number.
  unsigned long number = 1;
  while (number <= kLastNumber) {
    std::string candidate = number == 1 ? name : numbered_variant(name, number);
    std::string path = join(*folder, candidate);
    ++number;
    if (fs.exists(path)) continue;
    Created created = fs.place(staged.value(), path);
    if (!created) {
      fs.remove(staged.value());
      return CommandResult::failure(created.error());
    }
    if (created.value() == Placed::created) return CommandResult::success(utf8::lossy(path));
  }
  fs.remove(staged.value());
  return CommandResult::failure("File exists");
}

CommandResult save_download_in(FileSystem& fs, const Environment& env, const std::string& name,
                               const std::vector<std::uint8_t>& data) {
  return save_download_from(fs, env, name, bytes_of(data));
}

CommandResult save_download(const std::string& name, const std::vector<std::uint8_t>& data) {
  return save_download_in(system_file_system(), Environment::current(), name, data);
}

CommandResult save_download_streamed(const std::string& name, const ByteSource& source) {
  return save_download_from(system_file_system(), Environment::current(), name, source);
}

}  // namespace tamrel::downloads
