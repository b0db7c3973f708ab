/*
 * Picks a private per-user folder for downloads from the environment and sweeps what earlier
 * interrupted updates left there. scratch_folder tries candidates in order through own_folder_in;
 * remove_scratch_leftovers then works only inside the folder it is given.
 */
#include "updater/scratch.hpp"

#include "lib/system_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tamrel::updater {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> absolute_env(const char* name) {
  // The program changes its environment only at start-up, before any other thread runs.
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
  // An empty or relative value counts as unset.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

// `folder`/tamrel, made when missing; refused unless it is the user's own private folder.
Result<fs::path> own_folder_in(const fs::path& folder) {
  const fs::path ours = folder / "tamrel";
  std::error_code ignored;
  // Failure here is left to the mkdir below to report.
  fs::create_directories(folder, ignored);
  // An existing entry is accepted here and judged by the lstat that follows.
  if (::mkdir(ours.c_str(), 0700) != 0 && errno != EEXIST) return make_error(ours.string() + ": " + system_text(errno));
  struct stat info {};
  // lstat, so a link named "tamrel" is seen as a link and refused rather than followed.
  if (::lstat(ours.c_str(), &info) != 0) return make_error(ours.string() + ": " + system_text(errno));
  // Any group or other permission bit refuses it: 0750 fails, 0700 passes.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 0077) != 0)
    return make_error(ours.string() + " is not a private folder of this user");
  return ours;
}

}  // namespace

ScratchEnvironment ScratchEnvironment::current() {
  return {absolute_env("XDG_CACHE_HOME"), absolute_env("HOME"), absolute_env("XDG_RUNTIME_DIR")};
}

Result<fs::path> scratch_folder(const ScratchEnvironment& env) {
  // The cache folder first: a package is up to hundreds of MB, and the runtime
  // folder is a small RAM-backed one.
  std::vector<fs::path> candidates;
  if (env.cache_home) candidates.emplace_back(*env.cache_home);
  if (env.home) candidates.push_back(fs::path(*env.home) / ".cache");
  if (env.runtime_dir) candidates.emplace_back(*env.runtime_dir);
  std::string failures;
  for (const auto& candidate : candidates) {
    auto made = own_folder_in(candidate);
    if (made) return made;
    // Each candidate's reason is kept, joined by "; ", so the final error shows why all of them
    // failed.
    failures += (failures.empty() ? "" : "; ") + made.error();
  }
  return make_error("no folder of the user's own for the download" + (failures.empty() ? "" : ": " + failures));
}

void remove_scratch_leftovers(const fs::path& folder, std::chrono::minutes min_age) {
  const auto now = fs::file_time_type::clock::now();
  std::error_code ec;
  // A read error ends the sweep quietly.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const auto name = it->path().filename().string();
    if (!name.starts_with("tamrel-download-") && !name.starts_with("tamrel-update-")) continue;
    struct stat info {};
    // Entries owned by someone else, or that are links, are skipped.
    if (::lstat(it->path().c_str(), &info) != 0 || info.st_uid != ::geteuid() || S_ISLNK(info.st_mode)) continue;
    std::error_code age_error;
    auto changed = fs::last_write_time(it->path(), age_error);
    // Entries younger than min_age stay: with the default 60 minutes, one written 30 minutes ago
    // is kept.
    if (age_error || now - changed < min_age) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

}  // namespace tamrel::updater
