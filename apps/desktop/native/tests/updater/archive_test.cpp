/*
 * Tests unpack_tar_gz and the path resolvers beside it. Each test builds a gzip tar with
 * write_tar_gz in a fresh TempDir, unpacks it into an "out" folder, and then checks either what
 * landed there or that the call refused. Refusal cases are tables run in loops, each case with its
 * own TempDir, so one case's leftovers cannot affect the next. resolve_beneath and
 * resolve_beneath_by_hand are run over one hand-made tree of links, with EXDEV as the answer for a
 * path that leaves the root.
 */
#include "updater/archive.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tamrel::updater {
namespace {

using namespace updater_test;

TEST(Unpack, WritesFilesFoldersAndInsideLinks) {
  TempDir dir;
  fs::create_directory(dir / "out");
  // The package mixes "./"-prefixed and bare names, a set-uid mode and all three link kinds, so
  // one unpack covers each form.
  write_tar_gz(dir / "p.tar.gz", {{Entry::folder, "./", "", 0755},
                                  {Entry::folder, "./bin", "", 0755},
                                  {Entry::file, "./bin/tamrel-desktop", "#!/bin/sh\n", 04755},
                                  {Entry::file, "share/data.txt", "data", 0644},
                                  {Entry::symlink, "share/link", "data.txt"},
                                  {Entry::symlink, "bin/up", "../share/data.txt"},
                                  {Entry::hardlink, "share/copy", "share/data.txt"}});
  auto unpacked = unpack_tar_gz(dir / "p.tar.gz", dir / "out");
  ASSERT_TRUE(unpacked.ok()) << unpacked.error();
  // Reading through each link proves it resolves to share/data.txt inside out; the hard link's
  // target is named from the package root, not from the link's own folder.
  EXPECT_EQ(read_file(dir / "out/share/link"), "data");
  EXPECT_EQ(read_file(dir / "out/bin/up"), "data");
  EXPECT_EQ(read_file(dir / "out/share/copy"), "data");
  // Mode 04755 must arrive with owner execute kept and the set-uid bit dropped.
  auto perms = fs::status(dir / "out/bin/tamrel-desktop").permissions();
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(perms & fs::perms::set_uid, fs::perms::none) << "set-id bits must not be carried over";
}

TEST(Unpack, RefusesEntriesThatLeaveTheFolder) {
  struct Case {
    const char* name;
    Entry entry;
  } cases[] = {
      {"absolute path", {Entry::file, "/tmp/updater-test-escape", "x"}},
      {"parent part", {Entry::file, "../escape", "x"}},
      {"parent part inside", {Entry::file, "bin/../../escape", "x"}},
      {"absolute symlink", {Entry::symlink, "bin/etc", "/etc"}},
      {"symlink climbing out", {Entry::symlink, "bin/out", "../../escape"}},
      {"hard link out", {Entry::hardlink, "bin/passwd", "../escape"}},
      {"absolute hard link", {Entry::hardlink, "bin/passwd", "/etc/passwd"}},
      {"special file", {Entry::fifo, "bin/pipe", ""}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::create_directory(dir / "out");
    // ok.txt comes first, so the refusal has to come from the bad entry even after a good one was
    // written.
    write_tar_gz(dir / "p.tar.gz", {{Entry::file, "ok.txt", "fine"}, c.entry});
    auto unpacked = unpack_tar_gz(dir / "p.tar.gz", dir / "out");
    EXPECT_FALSE(unpacked.ok()) << c.name;
    EXPECT_NE(unpacked.ok() ? "" : unpacked.error(), "") << c.name;
    // "../escape" taken from out would land exactly at dir/escape.
    EXPECT_FALSE(fs::exists(dir / "escape")) << c.name;
  }
  // The absolute-path case would write outside every TempDir, so it is checked once more after the
  // loop.
  EXPECT_FALSE(fs::exists("/tmp/updater-test-escape"));
}

// Each link's own text stays inside; followed one after the other they leave.
TEST(Unpack, RefusesLinkChainsThatLeaveTheFolder) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
  } cases[] = {
      {"through a link to the folder itself", {{Entry::symlink, "here", "."}, {Entry::symlink, "escape", "here/../x"}}},
      {"through a link to a sub-folder's parent",
       {{Entry::folder, "bin", ""}, {Entry::symlink, "bin/up", ".."}, {Entry::symlink, "away", "bin/up/../etc"}}},
      {"a loop", {{Entry::symlink, "a", "b"}, {Entry::symlink, "b", "a"}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::create_directory(dir / "out");
    std::vector<Entry> entries{{Entry::file, "ok.txt", "fine"}};
    entries.insert(entries.end(), c.entries.begin(), c.entries.end());
    write_tar_gz(dir / "p.tar.gz", entries);
    auto unpacked = unpack_tar_gz(dir / "p.tar.gz", dir / "out");
    // Requiring this exact error text keeps a chain, including the two-link loop, from passing
    // because of some unrelated refusal.
    ASSERT_FALSE(unpacked.ok()) << c.name;
    EXPECT_NE(unpacked.error().find("link pointing outside the folder"), std::string::npos)
        << c.name << ": " << unpacked.error();
  }
}

// The walk by hand (for kernels without openat2) agrees with the kernel.
TEST(Unpack, ResolvingByHandAgreesWithTheKernel) {
  TempDir dir;
  fs::create_directories(dir / "root/bin");
  write_file(dir / "root/bin/file", "x");
  fs::create_symlink(".", dir / "root/here");
  fs::create_symlink("here/../x", dir / "root/escape");
  fs::create_symlink("..", dir / "root/bin/up");
  fs::create_symlink("bin/file", dir / "root/inside");
  // "around" climbs through here and bin/up back to root and then ends at bin/file, so it stays
  // inside and must resolve to 0.
  fs::create_symlink("here/bin/up/bin/file", dir / "root/around");
  fs::create_symlink("/etc", dir / "root/absolute");
  fs::create_symlink("loop", dir / "root/loop");
  int root = ::open((dir / "root").c_str(), O_PATH | O_DIRECTORY);
  ASSERT_GE(root, 0);
  for (const char* rel : {"inside", "around", "bin/file", "escape", "bin/up/..", "absolute", "loop", "missing"}) {
    int kernel = resolve_beneath(root, rel);
    // Only success or failure is compared; the actual error code is checked for escape alone,
    // below.
    EXPECT_EQ(resolve_beneath_by_hand(root, rel) == 0, kernel == 0) << rel << " kernel: " << kernel;
  }
  EXPECT_EQ(resolve_beneath(root, "inside"), 0);
  EXPECT_EQ(resolve_beneath(root, "around"), 0);
  EXPECT_EQ(resolve_beneath(root, "escape"), EXDEV);
  EXPECT_EQ(resolve_beneath_by_hand(root, "escape"), EXDEV);
  ::close(root);
}

TEST(Unpack, RefusesDamagedAndEmptyPackages) {
  TempDir dir;
  fs::create_directory(dir / "out");
  // Three kinds of refusal: bytes that are not gzip, a valid archive with no entries, and a
  // package that does not exist.
  write_file(dir / "junk.tar.gz", "this is not a gzip file at all");
  EXPECT_FALSE(unpack_tar_gz(dir / "junk.tar.gz", dir / "out").ok());
  write_tar_gz(dir / "empty.tar.gz", {});
  EXPECT_FALSE(unpack_tar_gz(dir / "empty.tar.gz", dir / "out").ok());
  EXPECT_FALSE(unpack_tar_gz(dir / "missing.tar.gz", dir / "out").ok());
}

}  // namespace
}  // namespace tamrel::updater
