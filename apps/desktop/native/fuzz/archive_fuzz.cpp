// The update package unpacker on any archive bytes: whatever the package holds,
// nothing may be written beside the folder it is unpacked into, and an accepted
// package's links all resolve inside it.

#include "fuzz_support.hpp"
#include "updater/archive.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace tamrel;
namespace fs = std::filesystem;

namespace {

// One scratch folder per process: the package, the folder it goes into, and an
// empty folder beside it that must stay empty.
struct Scratch {
  fs::path base;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "tamrel-fuzz-archive-XXXXXX").string();
    fuzz::require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    base = pattern;
    fs::create_directory(base / "beside");
  }
  ~Scratch() { clear(base); }
  fs::path package() const { return base / "package.tar.gz"; }
  fs::path into() const { return base / "into"; }
  fs::path beside() const { return base / "beside"; }

  // Removes a folder whatever modes the package gave its folders.
  static void clear(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return;
    ::chmod(folder.c_str(), 0700);
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (fs::is_directory(fs::symlink_status(entry.path(), ec))) clear(entry.path());
    }
    fs::remove_all(folder, ec);
  }
};

bool stays_inside(const fs::path& root, const fs::path& path) {
  std::error_code ec;
  auto resolved = fs::weakly_canonical(path, ec);
  if (ec) return true;  // a link to nothing: nothing to reach outside
  auto rel = resolved.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  {
    std::ofstream out(scratch.package(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Scratch::clear(scratch.into());
  fs::create_directory(scratch.into());

  auto unpacked = updater::unpack_tar_gz(scratch.package(), scratch.into());

  fuzz::require(fs::is_empty(scratch.beside()), "nothing is written beside the folder");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch.base)) ++entries;
  fuzz::require(entries == 3, "nothing is written beside the folder");
  if (unpacked) {
    const auto root = fs::canonical(scratch.into());
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_symlink(ec)) fuzz::require(stays_inside(root, it->path()), "an accepted link stays inside");
    }
  }
  Scratch::clear(scratch.into());
  return 0;
}
