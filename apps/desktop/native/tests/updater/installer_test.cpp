#include "updater/installer.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <set>

#include <cerrno>

namespace tamrel::updater {
namespace {

using namespace updater_test;

// Runs the administrator step without pkexec (the tests already run with the
// rights it would grant), or answers a fixed exit status as pkexec would.
class FakeElevation : public ProgramRunner {
 public:
  explicit FakeElevation(std::optional<int> fixed_status = std::nullopt) : fixed_(fixed_status) {}
  Result<int> run(const std::vector<std::string>& argv) override {
    calls.push_back(argv);
    if (fixed_) return *fixed_;
    std::vector<std::string> without_pkexec(argv.begin() + 1, argv.end());
    return make_program_runner()->run(without_pkexec);
  }
  std::vector<std::vector<std::string>> calls;

 private:
  std::optional<int> fixed_;
};

class InstallerTest : public testing::Test {
 protected:
  void SetUp() override {
    install_ = dir_ / "opt/tamrel";
    fs::create_directories(install_ / "bin");
    write_file(install_ / "bin/tamrel-desktop", "old program");
    fs::permissions(install_ / "bin/tamrel-desktop", fs::perms::owner_all);
    write_file(install_ / "old-only.txt", "old");
    write_tar_gz(dir_ / "good.tar.gz", {{Entry::file, "./bin/tamrel-desktop", "new program", 0755},
                                        {Entry::file, "./share/notes.txt", "0.1.3"}});
  }

  [[nodiscard]] bool untouched() const {
    return read_file(install_ / "bin/tamrel-desktop") == "old program" && fs::exists(install_ / "old-only.txt");
  }
  [[nodiscard]] bool replaced() const {
    return read_file(install_ / "bin/tamrel-desktop") == "new program" && !fs::exists(install_ / "old-only.txt") &&
           read_file(install_ / "share/notes.txt") == "0.1.3";
  }
  // Nothing but the installation is left beside it.
  [[nodiscard]] std::size_t entries_beside() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_ / "opt"), fs::directory_iterator()));
  }
  FolderInstaller installer(std::shared_ptr<ProgramRunner> runner, FileOps ops = system_file_ops()) {
    return FolderInstaller(InstallLayout{install_, "bin/tamrel-desktop"}, std::move(runner), std::move(ops));
  }

  TempDir dir_;
  fs::path install_;
};

TEST(InstallLayoutTest, IsTheFolderAboveBin) {
  auto layout = layout_for_program("/opt/tamrel/bin/tamrel-desktop");
  ASSERT_TRUE(layout.ok());
  EXPECT_EQ(layout.value().install_dir, "/opt/tamrel");
  EXPECT_EQ(layout.value().program_rel, "bin/tamrel-desktop");
  for (const char* not_installed : {"/work/build/src/app/tamrel-desktop", "/bin/tamrel-desktop", "", "bin/x"})
    EXPECT_FALSE(layout_for_program(not_installed).ok()) << not_installed;
}

TEST_F(InstallerTest, LeftoversOfAnInterruptedUpdateAreRemovedOnceOld) {
  const auto hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
  fs::create_directories(dir_ / "tmp");
  for (const char* old : {"opt/.tamrel.update-AbC123", "opt/.tamrel.update-old", "tmp/tamrel-download-x1",
                          "tmp/tamrel-update-y2"}) {
    fs::create_directories(dir_ / old / "bin");
    write_file(dir_ / old / "bin/tamrel-desktop", "stale");
    fs::last_write_time(dir_ / old, hours_ago);
  }
  fs::create_directories(dir_ / "opt/.tamrel.update-Fresh1");   // another copy updating right now
  fs::create_directories(dir_ / "tmp/other-program-data");
  fs::create_directories(dir_ / "opt/.other.update-old");
  fs::last_write_time(dir_ / "opt/.other.update-old", hours_ago);

  InstallLayout layout{install_, "bin/tamrel-desktop"};
  remove_update_leftovers(&layout, dir_ / "tmp");
  auto names = [](const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) found.insert(e.path().filename().string());
    return found;
  };
  EXPECT_EQ(names(dir_ / "opt"), (std::set<std::string>{"tamrel", ".tamrel.update-Fresh1", ".other.update-old"}));
  EXPECT_EQ(names(dir_ / "tmp"), (std::set<std::string>{"other-program-data"}));
  EXPECT_TRUE(untouched());
}

TEST_F(InstallerTest, SwapsTheFolderInPlaceWhenItsParentIsWritable) {
  fs::permissions(install_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const auto before = fs::status(install_).permissions();
  auto runner = std::make_shared<FakeElevation>();
  auto result = installer(runner).install(dir_ / "good.tar.gz");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(replaced());
  EXPECT_EQ(fs::status(install_).permissions(), before) << "the new folder keeps the installation's mode";
  EXPECT_TRUE(runner->calls.empty()) << "no administrator step is needed";
  EXPECT_EQ(entries_beside(), 1u);
}

TEST_F(InstallerTest, PutsTheOldFolderBackWhenTheSecondRenameFails) {
  auto ops = system_file_ops();
  int renames = 0;
  auto real_rename = ops.rename;
  ops.rename = [&](const fs::path& from, const fs::path& to) { return ++renames == 2 ? EXDEV : real_rename(from, to); };
  auto result = installer(std::make_shared<FakeElevation>(), ops).install(dir_ / "good.tar.gz");
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(untouched());
  EXPECT_EQ(entries_beside(), 1u);
}

TEST_F(InstallerTest, RefusesAPackageWithoutTheProgramOrWithAnEscapingPath) {
  write_tar_gz(dir_ / "no-program.tar.gz", {{Entry::file, "share/notes.txt", "x"}});
  write_tar_gz(dir_ / "escaping.tar.gz",
               {{Entry::file, "bin/tamrel-desktop", "new", 0755}, {Entry::file, "../../evil", "x"}});
  for (const char* package : {"no-program.tar.gz", "escaping.tar.gz"}) {
    auto result = installer(std::make_shared<FakeElevation>()).install(dir_ / package);
    EXPECT_FALSE(result.ok()) << package;
    EXPECT_TRUE(untouched()) << package;
    EXPECT_EQ(entries_beside(), 1u) << package;
    EXPECT_FALSE(fs::exists(dir_ / "evil"));
  }
}

TEST_F(InstallerTest, RunsTheSwapAsAdministratorWhenTheParentIsNotWritable) {
  auto ops = system_file_ops();
  ops.writable = [](const fs::path&) { return false; };
  auto runner = std::make_shared<FakeElevation>();
  auto result = installer(runner, ops).install(dir_ / "good.tar.gz");
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(runner->calls.size(), 1u);
  EXPECT_EQ(runner->calls[0][0], "pkexec");
  EXPECT_EQ(runner->calls[0][1], "/bin/sh");
  EXPECT_TRUE(replaced());
  EXPECT_EQ(entries_beside(), 1u);
}

TEST_F(InstallerTest, RefusedAdministratorPermissionLeavesTheInstallation) {
  auto ops = system_file_ops();
  ops.writable = [](const fs::path&) { return false; };
  for (int status : {126, 127}) {
    auto result = installer(std::make_shared<FakeElevation>(status), ops).install(dir_ / "good.tar.gz");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "administrator permission to install the update was refused");
    EXPECT_TRUE(untouched());
  }
}

}  // namespace
}  // namespace tamrel::updater
