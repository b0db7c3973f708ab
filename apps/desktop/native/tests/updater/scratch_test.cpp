/*
 * Tests for choosing and sweeping the updater's private scratch folder. The first test builds a
 * home folder, a runtime folder, a plain file, a symlink and a world-writable folder under a
 * temporary directory. It gives scratch_folder environments that point at them and expects either
 * a path with mode 0700 or an error. The second test ages leftover folders two hours back and
 * expects remove_scratch_leftovers to delete only old entries that carry the download or update
 * prefix. Fresh entries, foreign names, a symlink leading outside and, when run as root, an entry
 * with another owner all stay.
 */
#include "updater/scratch.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace tamrel::updater {
namespace {

using namespace updater_test;

// Uses lstat so a symlink reports its own mode rather than its target's. The mask 07777 keeps the
// permission, setuid, setgid and sticky bits, so a private folder compares equal to 0700U. The
// result is 0 when the path cannot be stat-ed.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(ScratchFolder, IsAPrivateFolderOfTheUsersOwnWithOrWithoutARuntimeFolder) {
  TempDir dir;
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "run");
  write_file(dir / "not-a-folder", "x");
  fs::create_directories(dir / "elsewhere");
  fs::create_directories(dir / "planted");
  // planted/tamrel is a symlink into elsewhere. The last check of the test, that elsewhere is
  // still empty, shows the link was not used as the scratch folder.
  fs::create_directory_symlink(dir / "elsewhere", dir / "planted/tamrel");
  fs::create_directories(dir / "open/tamrel");
  // fs::perms::all gives 0777, so this candidate is open to others. Its case has no runtime folder
  // to fall back on, so it expects an error.
  fs::permissions(dir / "open/tamrel", fs::perms::all);

  struct Case {
    const char* name;
    ScratchEnvironment env;
    std::optional<fs::path> expected;
  };
  const std::string home = (dir / "home").string();
  const std::string run = (dir / "run").string();
  for (const auto& [name, env, expected] : {
           // The fields are {cache folder, home, runtime folder}, as the cases show. An explicit
           // cache gives <cache>/tamrel, home alone gives home/.cache/tamrel, and an unusable or
           // planted cache falls back to <runtime>/tamrel.
           Case{"cache folder", {home + "/c", home, run}, dir / "home/c/tamrel"},
           Case{"home's cache, no runtime folder", {std::nullopt, home, std::nullopt}, dir / "home/.cache/tamrel"},
           Case{"cache unusable", {(dir / "not-a-folder").string(), std::nullopt, run}, dir / "run/tamrel"},
           Case{"a link planted", {(dir / "planted").string(), std::nullopt, run}, dir / "run/tamrel"},
           Case{"open to others", {(dir / "open").string(), std::nullopt, std::nullopt}, std::nullopt},
           Case{"nothing known", {}, std::nullopt},
       }) {
    SCOPED_TRACE(name);
    auto got = scratch_folder(env);
    if (!expected) {
      EXPECT_FALSE(got.ok()) << got.value();
      continue;
    }
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(got.value(), *expected);
    EXPECT_EQ(mode_of(got.value()), 0700U);
  }
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere")) << "the planted link was followed";
}

TEST(ScratchFolder, TheSweepRemovesOnlyTheUsersOwnOldLeftovers) {
  TempDir dir;
  const fs::path folder = dir / "tamrel";
  // Two hours back counts as old for the sweep. tamrel-download-fresh keeps the current time, so
  // it counts as in use.
  const auto hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
  auto old_folder = [&](const std::string& name) {
    fs::create_directories(folder / name / "bin");
    write_file(folder / name / "bin/tamrel-desktop", "stale");
    fs::last_write_time(folder / name, hours_ago);
  };
  old_folder("tamrel-download-a1");
  old_folder("tamrel-update-b2");
  old_folder("someone-elses");
  fs::create_directories(folder / "tamrel-download-fresh");  // an update running right now
  fs::create_directories(dir / "victim");
  write_file(dir / "victim/keep", "keep");
  fs::create_directory_symlink(dir / "victim", folder / "tamrel-download-link");
  std::set<std::string> kept{"someone-elses", "tamrel-download-fresh", "tamrel-download-link"};
  if (::geteuid() == 0) {
    // Another user's entry, as root can make one: never removed.
    old_folder("tamrel-download-other");
    // Hands the entry to a different uid and gid, then resets its time, because lchown does not
    // age it.
    ASSERT_EQ(::lchown((folder / "tamrel-download-other").c_str(), 65534, 65534), 0);
    fs::last_write_time(folder / "tamrel-download-other", hours_ago);
    kept.insert("tamrel-download-other");
  }

  remove_scratch_leftovers(folder);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, kept);
  EXPECT_EQ(read_file(dir / "victim/keep"), "keep");
}

}  // namespace
}  // namespace tamrel::updater
