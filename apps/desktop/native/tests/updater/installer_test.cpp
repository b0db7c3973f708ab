#include "updater/installer.hpp"
#include "updater/privileged.hpp"
#include "updater/release.hpp"

#include "test_support.hpp"

#include "../support/needs.hpp"

#include <gtest/gtest.h>

#include <set>

#include <cerrno>

namespace tamrel::updater {
namespace {

using namespace updater_test;

// Stands in for pkexec and the installation's helper: runs the administrator's
// half in this process with the test key (the tests already run with the rights
// pkexec would grant), or answers a fixed exit status as pkexec would.
class FakeElevation : public ProgramRunner {
 public:
  explicit FakeElevation(std::optional<int> fixed_status = std::nullopt, std::string pubkey = {})
      : fixed_(fixed_status), pubkey_(std::move(pubkey)) {}
  Result<int> run(const std::vector<std::string>& argv) override {
    calls.push_back(argv);
    if (fixed_) return *fixed_;
    if (argv.size() != 4 || argv[0] != "pkexec") return kHelperUsage;
    const fs::path helper = argv[1];
    PrivilegedInstall request{.layout = {helper.parent_path().parent_path(), "bin/tamrel-desktop"},
                              .package = argv[2],
                              .signature = argv[3],
                              .key = parse_public_key(pubkey_).value(),
                              .installed = parse_version("0.1.2").value(),
                              .platform = std::string(platform_key())};
    auto outcome = install_privileged(request);
    last_error = outcome.error;
    return outcome.status;
  }
  std::vector<std::vector<std::string>> calls;
  std::string last_error;

 private:
  std::optional<int> fixed_;
  std::string pubkey_;
};

class InstallerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!run("minisign -v")) TAMREL_MISSING() << "minisign tool missing";
    key_ = make_key_pair(dir_.path(), "release");
    install_ = dir_ / "opt/tamrel";
    fs::create_directories(install_ / "bin");
    write_file(install_ / "bin/tamrel-desktop", "old program");
    fs::permissions(install_ / "bin/tamrel-desktop", fs::perms::owner_all);
    write_file(install_ / "old-only.txt", "old");
    write_tar_gz(dir_ / "good.tar.gz", {{Entry::file, "./bin/tamrel-desktop", "new program", 0755},
                                        {Entry::file, "./share/notes.txt", "0.1.3"}});
    write_file(install_ / "bin" / kUpdateHelperName, "the installation's helper");
  }

  // The signature as a release description carries it.
  std::string signature_of(const fs::path& package, const std::string& version = "0.1.3",
                           const std::string& platform = std::string(platform_key())) const {
    return base64(sign(key_, package, "tamrel " + version + " " + platform + " " + package.filename().string()));
  }
  std::shared_ptr<FakeElevation> elevation(std::optional<int> fixed = std::nullopt) const {
    return std::make_shared<FakeElevation>(fixed, key_.configured);
  }
  static FileOps parent_not_writable() {
    auto ops = system_file_ops();
    ops.writable = [](const fs::path&) { return false; };
    return ops;
  }

  [[nodiscard]] bool untouched() const {
    return read_file(install_ / "bin/tamrel-desktop") == "old program" && fs::exists(install_ / "old-only.txt") &&
           entries_beside() == 1;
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
  KeyPair key_;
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
  for (const char* old :
       {"opt/.tamrel.update-AbC123", "opt/.tamrel.update-old", "tmp/tamrel-download-x1", "tmp/tamrel-update-y2"}) {
    fs::create_directories(dir_ / old / "bin");
    write_file(dir_ / old / "bin/tamrel-desktop", "stale");
    fs::last_write_time(dir_ / old, hours_ago);
  }
  fs::create_directories(dir_ / "opt/.tamrel.update-Fresh1");  // another copy updating right now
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
  EXPECT_EQ(read_file(install_ / "bin/tamrel-desktop"), "old program");
}

TEST_F(InstallerTest, SwapsTheFolderInPlaceWhenItsParentIsWritable) {
  fs::permissions(install_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const auto before = fs::status(install_).permissions();
  auto runner = elevation();
  auto result = installer(runner).install(dir_ / "good.tar.gz", signature_of(dir_ / "good.tar.gz"));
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
  auto result = installer(elevation(), ops).install(dir_ / "good.tar.gz", signature_of(dir_ / "good.tar.gz"));
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(untouched());
  EXPECT_EQ(entries_beside(), 1u);
}

TEST_F(InstallerTest, RefusesAPackageWithoutTheProgramOrWithAnEscapingPath) {
  write_tar_gz(dir_ / "no-program.tar.gz", {{Entry::file, "share/notes.txt", "x"}});
  write_tar_gz(dir_ / "escaping.tar.gz",
               {{Entry::file, "bin/tamrel-desktop", "new", 0755}, {Entry::file, "../../evil", "x"}});
  for (const char* package : {"no-program.tar.gz", "escaping.tar.gz"}) {
    auto result = installer(elevation()).install(dir_ / package, signature_of(dir_ / package));
    EXPECT_FALSE(result.ok()) << package;
    EXPECT_TRUE(untouched()) << package;
    EXPECT_EQ(entries_beside(), 1u) << package;
    EXPECT_FALSE(fs::exists(dir_ / "evil"));
  }
}

TEST_F(InstallerTest, AsAdministratorOnlyTheHelperRunsAndItInstallsItsOwnVerifiedCopy) {
  auto runner = elevation();
  std::vector<fs::path> copies;
  auto result =
      installer(runner, parent_not_writable()).install(dir_ / "good.tar.gz", signature_of(dir_ / "good.tar.gz"));
  ASSERT_TRUE(result.ok()) << result.error() << " / " << runner->last_error;
  ASSERT_EQ(runner->calls.size(), 1u);
  EXPECT_EQ(runner->calls[0],
            (std::vector<std::string>{"pkexec", (install_ / "bin" / kUpdateHelperName).string(),
                                      (dir_ / "good.tar.gz").string(), signature_of(dir_ / "good.tar.gz")}))
      << "the user's process unpacks nothing and hands over only the package and its signature";
  EXPECT_TRUE(replaced());
  EXPECT_EQ(entries_beside(), 1u);
}

// What the user's process hands over may have changed since it verified it; the
// administrator's step judges only its own copy, with its own key.
TEST_F(InstallerTest, AsAdministratorAPackageOrSignatureTheHelperCannotVouchForChangesNothing) {
  write_tar_gz(dir_ / "swapped.tar.gz", {{Entry::file, "./bin/tamrel-desktop", "someone else's program", 0755}});
  auto other_key = make_key_pair(dir_.path(), "other");
  const std::string good = signature_of(dir_ / "good.tar.gz");
  struct Case {
    const char* what;
    std::string package;
    std::string signature;
  } cases[] = {
      {"package swapped after the user's check", "swapped.tar.gz", good},
      {"older signed release", "good.tar.gz", signature_of(dir_ / "good.tar.gz", "0.1.1")},
      {"the installed release again", "good.tar.gz", signature_of(dir_ / "good.tar.gz", "0.1.2")},
      {"another platform's release", "good.tar.gz", signature_of(dir_ / "good.tar.gz", "0.1.3", "linux-mips")},
      {"signed with another key", "good.tar.gz",
       base64(sign(other_key, dir_ / "good.tar.gz", "tamrel 0.1.3 " + std::string(platform_key()) + " good.tar.gz"))},
      {"no signature", "good.tar.gz", ""},
  };
  for (const auto& c : cases) {
    auto runner = elevation();
    auto result = installer(runner, parent_not_writable()).install(dir_ / c.package, c.signature);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error(), "the update package was refused as administrator; nothing was changed") << c.what;
    EXPECT_TRUE(untouched()) << c.what << ": " << runner->last_error;
  }
}

TEST_F(InstallerTest, TheAdministratorsCopyIsPrivateAndALaterChangeToTheUsersFileIsNeverRead) {
  write_file(dir_ / "user-package.tar.gz", read_file(dir_ / "good.tar.gz"));
  fs::path copy;
  fs::perms staging_mode{};
  PrivilegedInstall request{.layout = {install_, "bin/tamrel-desktop"},
                            .package = dir_ / "user-package.tar.gz",
                            .signature = signature_of(dir_ / "good.tar.gz"),
                            .key = parse_public_key(key_.configured).value(),
                            .installed = parse_version("0.1.2").value(),
                            .platform = std::string(platform_key())};
  request.after_copy = [&](const fs::path& made) {
    copy = made;
    staging_mode = fs::status(made.parent_path()).permissions() & fs::perms::all;
    write_tar_gz(dir_ / "user-package.tar.gz", {{Entry::file, "./bin/tamrel-desktop", "swapped in time", 0755}});
  };
  auto outcome = install_privileged(request);
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_TRUE(replaced());
  EXPECT_EQ(copy.parent_path().parent_path(), install_.parent_path()) << "staged beside the installation";
  EXPECT_EQ(staging_mode, fs::perms::owner_all);
  EXPECT_EQ(entries_beside(), 1u) << "the staging folder is removed";

  // A link in place of the package is not followed.
  fs::create_symlink(dir_ / "good.tar.gz", dir_ / "link.tar.gz");
  request.package = dir_ / "link.tar.gz";
  request.after_copy = nullptr;
  request.installed = parse_version("0.1.0").value();
  EXPECT_EQ(install_privileged(request).status, kHelperFailed);
}

TEST_F(InstallerTest, RefusedAdministratorPermissionLeavesTheInstallation) {
  for (int status : {126, 127}) {
    auto result = installer(elevation(status), parent_not_writable())
                      .install(dir_ / "good.tar.gz", signature_of(dir_ / "good.tar.gz"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "administrator permission to install the update was refused");
    EXPECT_TRUE(untouched());
  }
}

#ifdef TAMREL_UPDATE_HELPER
// The shipped helper, copied into an installation: it finds the installation from
// where it lies and trusts only the compiled-in key, which no test package carries.
TEST_F(InstallerTest, TheShippedHelperRefusesAPackageNotSignedWithTheCompiledInKey) {
  fs::copy_file(TAMREL_UPDATE_HELPER, install_ / "bin" / kUpdateHelperName, fs::copy_options::overwrite_existing);
  const std::string helper = (install_ / "bin" / kUpdateHelperName).string();
  EXPECT_EQ(make_program_runner()->run({helper}).value(), kHelperUsage);
  auto status = make_program_runner()->run(
      {helper, (dir_ / "good.tar.gz").string(), signature_of(dir_ / "good.tar.gz", "99.0.0")});
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(status.value(), kHelperRefused);
  EXPECT_TRUE(read_file(install_ / "bin/tamrel-desktop") == "old program" && fs::exists(install_ / "old-only.txt"));
  EXPECT_EQ(entries_beside(), 1u);
}
#endif

}  // namespace
}  // namespace tamrel::updater
