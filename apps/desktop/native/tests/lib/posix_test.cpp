// Owners of descriptors and temporary folders: each thing is released exactly once.

#include "lib/posix.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

namespace fs = std::filesystem;
using tamrel::posix::Fd;
using tamrel::posix::TempFolder;

// F_GETFD succeeds on any open descriptor; only a failure with EBADF counts as closed.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(PosixFd, ClosesOnceWhateverWayItGoes) {
  int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    // Ownership passes from first to moved to assigned; when the block ends all three are
    // destroyed, and only assigned closes raw.
    Fd first(raw);
    Fd moved(std::move(first));
    EXPECT_FALSE(first.valid());  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    EXPECT_EQ(moved.get(), raw);
    Fd assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(is_open(raw));
  }
  EXPECT_FALSE(is_open(raw));

  int kept = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(kept, 0);
  { EXPECT_EQ(Fd(kept).release(), kept); }
  EXPECT_TRUE(is_open(kept));
  Fd owner(kept);
  // reset closes at once and empties owner, so its destructor at the end has nothing to close.
  owner.reset();
  EXPECT_FALSE(owner.valid());
  EXPECT_FALSE(is_open(kept));
}

TEST(PosixTempFolder, PrivateFolderRemovedWithEverythingInItOnce) {
  fs::path where;
  {
    auto made = TempFolder::make(fs::temp_directory_path(), "tamrel-posix-test");
    ASSERT_TRUE(made) << made.error();
    TempFolder folder = std::move(made).value();
    where = folder.path();
    EXPECT_EQ(where.parent_path(), fs::temp_directory_path());
    EXPECT_TRUE(where.filename().string().starts_with("tamrel-posix-test-"));
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(fs::status(where).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::create_directories(where / "a/b");
    std::ofstream(where / "a/b/file") << "x";
    // The moved-from folder must not delete anything when it is destroyed; moved removes the whole
    // tree once when the block ends.
    TempFolder moved(std::move(folder));
    EXPECT_TRUE(fs::exists(where));
  }
  EXPECT_FALSE(fs::exists(where));

  auto refused = TempFolder::make("/nonexistent-folder-for-tamrel", "x");
  ASSERT_FALSE(refused);
  // The error is the system's text for a missing parent folder.
  EXPECT_EQ(refused.error(), "No such file or directory");
}

}  // namespace
