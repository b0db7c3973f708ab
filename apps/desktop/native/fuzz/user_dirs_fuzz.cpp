// The Downloads-folder entry of user-dirs.dirs. The first line of the input is the
// home folder ("" for none), the rest the file's text.

#include "downloads/downloads_folder.hpp"
#include "fuzz_support.hpp"

using namespace tamrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [home_line, text] = fuzz::first_line_and_rest(fuzz::as_text(data, size));
  std::optional<std::string> home;
  // $HOME comes from the environment, which cannot hold a NUL byte.
  if (home_line.starts_with("/") && home_line.find('\0') == std::string_view::npos) home = std::string(home_line);

  auto folder = downloads::parse_download_dir(text, home);
  if (!folder) return 0;
  fuzz::require(folder->starts_with("/"), "the folder is absolute");
  fuzz::require(*folder == "/" || !folder->ends_with("/"), "the folder has no trailing slash");
  fuzz::require(folder->find('\0') == std::string::npos, "the folder is a path the system can take");
  return 0;
}
