#include "updater/installer.hpp"
#include "updater/privileged.hpp"
#include "updater/release.hpp"

#include "test_support.hpp"

#include "../support/needs.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>

namespace tamrel::updater {
namespace {

using namespace updater_test;

// The installed and the offered program: scripts, so that a test can start them.
const std::string kOldProgram = "#!/bin/sh\necho old program\n";
const std::string kNewProgram = "#!/bin/sh\necho new program\n";

// What a program prints when started, or "" when it does not start.
std::string started(const fs::path& program) {
  std::string printed;
  if (FILE* pipe = ::popen(("'" + program.string() + "' 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) printed.append(buffer, n);
    if (::pclose(pipe) != 0) printed.clear();
  }
  return printed;
}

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
                              .platform = std::string(platform_key()),
                              .caller = ::getuid(),
                              .administrator = ::geteuid()};
    auto outcome = install_privileged(request);
    last_error = outcome ? "" : outcome.error().text;
    return outcome ? 0 : outcome.error().status;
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
    lay_out_old_installation();
    write_tar_gz(dir_ / "good.tar.gz", {{Entry::file, "./bin/tamrel-desktop", kNewProgram, 0755},
                                        {Entry::file, "./share/notes.txt", "0.1.3"}});
  }

  // The installation before any update, alone in its folder.
  void lay_out_old_installation() const {
    fs::remove_all(dir_ / "opt");
    fs::create_directories(install_ / "bin");
    // As an installation stands: only its owner may change it or the folder above it.
    for (const auto& folder : {dir_ / "opt", install_}) fs::permissions(folder, fs::perms(0755));
    write_file(install_ / "bin/tamrel-desktop", kOldProgram);
    fs::permissions(install_ / "bin/tamrel-desktop", fs::perms::owner_all);
    write_file(install_ / "old-only.txt", "old");
    write_file(install_ / "bin" / kUpdateHelperName, "the installation's helper");
  }

  // The administrator's step run in this process, as FakeElevation runs it.
  PrivilegedInstall privileged_request(const fs::path& package, FileOps ops = system_file_ops()) const {
    return PrivilegedInstall{.layout = {install_, "bin/tamrel-desktop"},
                             .package = package,
                             .signature = signature_of(package),
                             .key = parse_public_key(key_.configured).value(),
                             .installed = parse_version("0.1.2").value(),
                             .platform = std::string(platform_key()),
                             .caller = ::getuid(),
                             .administrator = ::geteuid(),
                             .ops = std::move(ops)};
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

  // Which whole installation stands in place: "old", "new", or "broken" for anything else.
  [[nodiscard]] std::string standing() const {
    const std::string program = read_file(install_ / "bin/tamrel-desktop");
    if (program == kOldProgram && fs::exists(install_ / "old-only.txt") && !fs::exists(install_ / "share"))
      return "old";
    if (replaced()) return "new";
    return "broken";
  }
  [[nodiscard]] bool untouched() const {
    return read_file(install_ / "bin/tamrel-desktop") == kOldProgram && fs::exists(install_ / "old-only.txt") &&
           entries_beside() == 1;
  }
  [[nodiscard]] bool replaced() const {
    return read_file(install_ / "bin/tamrel-desktop") == kNewProgram && !fs::exists(install_ / "old-only.txt") &&
           read_file(install_ / "share/notes.txt") == "0.1.3";
  }
  // Nothing but the installation is left beside it.
  [[nodiscard]] std::size_t entries_beside() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_ / "opt"), fs::directory_iterator()));
  }
  FolderInstaller installer(std::shared_ptr<ProgramRunner> runner, FileOps ops = system_file_ops()) {
    return FolderInstaller(InstallLayout{install_, "bin/tamrel-desktop"}, std::move(runner), std::move(ops));
  }

  // Installs the good package by one route, with `before` seeing every step.
  Result<void> install_by(bool as_admin, StepHook before,
                          std::chrono::minutes leftover_age = std::chrono::minutes(60)) {
    FileOps ops = as_admin ? parent_not_writable() : system_file_ops();
    ops.before = std::move(before);
    if (good_signature_.empty()) good_signature_ = signature_of(dir_ / "good.tar.gz");
    if (!as_admin) return installer(elevation(), ops).install(dir_ / "good.tar.gz", good_signature_);
    PrivilegedInstall request = privileged_request(dir_ / "good.tar.gz", ops);
    request.signature = good_signature_;
    request.leftover_age = leftover_age;
    auto outcome = install_privileged(request);
    if (!outcome) return make_error(outcome.error().text);
    return {};
  }

  TempDir dir_;
  KeyPair key_;
  fs::path install_;
  std::string good_signature_;  // made once, on first use
};

// The two routes an installation takes: the user's own process beside a folder it
// may write, and the administrator's helper.
struct Route {
  const char* name;
  bool as_admin;
  std::vector<InstallStep> steps;  // in the order they run
};
const Route kRoutes[] = {
    {"in place",
     false,
     {InstallStep::Stage, InstallStep::Unpack, InstallStep::Flush, InstallStep::Exchange, InstallStep::FlushParent,
      InstallStep::RemoveOld}},
    {"as administrator",
     true,
     {InstallStep::Stage, InstallStep::Copy, InstallStep::Unpack, InstallStep::HandOver, InstallStep::Flush,
      InstallStep::Exchange, InstallStep::FlushParent, InstallStep::RemoveOld}},
};

const char* step_name(InstallStep step) {
  switch (step) {
    case InstallStep::Stage:
      return "stage";
    case InstallStep::Copy:
      return "copy";
    case InstallStep::Unpack:
      return "unpack";
    case InstallStep::HandOver:
      return "hand over";
    case InstallStep::Flush:
      return "flush";
    case InstallStep::Exchange:
      return "exchange";
    case InstallStep::FlushParent:
      return "flush parent";
    case InstallStep::RemoveOld:
      return "remove old";
  }
  return "?";
}

// Once the exchange has run, the new installation is the one in place.
bool exchanged_by(InstallStep step) { return step == InstallStep::FlushParent || step == InstallStep::RemoveOld; }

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
  EXPECT_EQ(read_file(install_ / "bin/tamrel-desktop"), kOldProgram);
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

// The new tree is on disk before it is exchanged in, and the old one goes only once
// the exchange itself is on disk: a power cut finds one whole installation.
TEST_F(InstallerTest, TheNewTreeIsFlushedBeforeTheExchangeAndTheOldOneRemovedLast) {
  for (const auto& route : kRoutes) {
    SCOPED_TRACE(route.name);
    lay_out_old_installation();
    std::vector<InstallStep> seen;
    auto result = install_by(route.as_admin, [&](InstallStep step) {
      seen.push_back(step);
      return 0;
    });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(seen, route.steps);
    EXPECT_TRUE(replaced());
    EXPECT_EQ(entries_beside(), 1u);
  }
}

// A step that fails changes nothing (a failed flush of the folder puts the old
// installation back); only the old tree's removal may be left to the next start.
TEST_F(InstallerTest, AStepThatFailsLeavesOneWholeInstallationThatStarts) {
  const InstallLayout layout{install_, "bin/tamrel-desktop"};
  for (const auto& route : kRoutes) {
    for (InstallStep failing : route.steps) {
      SCOPED_TRACE(std::string(route.name) + ", " + step_name(failing));
      lay_out_old_installation();
      auto result = install_by(route.as_admin, [failing](InstallStep step) { return step == failing ? EIO : 0; });
      const bool lands = failing == InstallStep::RemoveOld;
      EXPECT_EQ(result.ok(), lands) << (result.ok() ? "" : result.error());
      EXPECT_EQ(standing(), lands ? "new" : "old");
      EXPECT_EQ(started(install_ / "bin/tamrel-desktop"), lands ? "new program\n" : "old program\n");
      EXPECT_EQ(entries_beside(), lands ? 2u : 1u);
      remove_update_leftovers(&layout, {}, std::chrono::minutes(0));
      EXPECT_EQ(entries_beside(), 1u) << "the start-up sweep removes what the run left";
      EXPECT_EQ(standing(), lands ? "new" : "old");
    }
  }
}

// The process ends at any step (killed, or the power goes): one whole installation
// stands and starts, and the next start clears what the run left. The old tree may
// be half removed when it ends.
TEST_F(InstallerTest, AnInstallationKilledAtAnyStepLeavesOneWholeInstallationThatStarts) {
  const InstallLayout layout{install_, "bin/tamrel-desktop"};
  for (const auto& route : kRoutes) {
    for (InstallStep dying : route.steps) {
      for (bool half_removed : {false, true}) {
        if (half_removed && dying != InstallStep::RemoveOld) continue;
        SCOPED_TRACE(std::string(route.name) + ", " + step_name(dying) + (half_removed ? " (half removed)" : ""));
        lay_out_old_installation();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          auto ignored = install_by(route.as_admin, [&](InstallStep step) {
            if (step != dying) return 0;
            if (half_removed)
              for (const auto& entry : fs::directory_iterator(dir_ / "opt"))
                fs::remove(entry.path() / "tree/old-only.txt");
            ::raise(SIGKILL);
            return 0;
          });
          ::_exit(ignored.ok() ? 0 : 1);  // the step never came
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed at the step";

        const std::string expected = exchanged_by(dying) ? "new" : "old";
        EXPECT_EQ(standing(), expected);
        EXPECT_EQ(started(install_ / "bin/tamrel-desktop"), expected + " program\n");

        if (route.as_admin) {
          // The helper's next run sweeps what the killed one left, and installs.
          auto again = install_by(true, nullptr, std::chrono::minutes(0));
          ASSERT_TRUE(again.ok()) << again.error();
          EXPECT_EQ(standing(), "new");
        } else {
          remove_update_leftovers(&layout, {}, std::chrono::minutes(0));
          EXPECT_EQ(standing(), expected);
        }
        EXPECT_EQ(entries_beside(), 1u);
      }
    }
  }
}

// Two runs never share a folder: a second update does not touch the first one's
// folder, which may hold the only other whole installation.
TEST_F(InstallerTest, EachRunHasAFolderOfItsOwnAndLeavesOthersAlone) {
  for (const auto& route : kRoutes) {
    SCOPED_TRACE(route.name);
    lay_out_old_installation();
    fs::create_directories(dir_ / "opt/.tamrel.update-old/bin");  // an earlier run's, kept by the old swap
    write_file(dir_ / "opt/.tamrel.update-old/bin/tamrel-desktop", kOldProgram);
    std::set<std::string> runs;
    auto result = install_by(route.as_admin, [&](InstallStep step) {
      if (step == InstallStep::Exchange)
        for (const auto& entry : fs::directory_iterator(dir_ / "opt")) runs.insert(entry.path().filename().string());
      return 0;
    });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(runs.size(), 3u) << "the installation, the earlier folder and this run's own";
    EXPECT_EQ(read_file(dir_ / "opt/.tamrel.update-old/bin/tamrel-desktop"), kOldProgram);
    EXPECT_EQ(entries_beside(), 2u);
    fs::remove_all(dir_ / "opt/.tamrel.update-old");
  }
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
  auto request = privileged_request(dir_ / "good.tar.gz");
  request.package = dir_ / "user-package.tar.gz";
  request.after_copy = [&](const fs::path& made) {
    copy = made;
    staging_mode = fs::status(made.parent_path()).permissions() & fs::perms::all;
    write_tar_gz(dir_ / "user-package.tar.gz", {{Entry::file, "./bin/tamrel-desktop", "swapped in time", 0755}});
  };
  auto outcome = install_privileged(request);
  ASSERT_TRUE(outcome.ok()) << outcome.error().text;
  EXPECT_TRUE(replaced());
  EXPECT_EQ(copy.parent_path().parent_path(), install_.parent_path()) << "staged beside the installation";
  EXPECT_EQ(staging_mode, fs::perms::owner_all);
  EXPECT_EQ(entries_beside(), 1u) << "the staging folder is removed";
}

// Whatever keeps the helper from reading the package the caller names, the answer
// is the same and nothing changes; a pipe in its place is not waited on.
TEST_F(InstallerTest, AsAdministratorEveryPackageItWillNotReadGetsTheSameAnswerAndChangesNothing) {
  fs::create_symlink(dir_ / "good.tar.gz", dir_ / "link.tar.gz");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.tar.gz").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder.tar.gz");
  struct Case {
    const char* what;
    fs::path package;
    std::uint64_t max_bytes = 512ull << 20;
  } cases[] = {
      {"a link to the package", dir_ / "link.tar.gz"},
      {"a pipe", dir_ / "pipe.tar.gz"},
      {"a folder", dir_ / "folder.tar.gz"},
      {"no such file", dir_ / "missing.tar.gz"},
      {"larger than allowed", dir_ / "good.tar.gz", 64},
      {"a relative path", "good.tar.gz"},
  };
  for (const auto& c : cases) {
    auto request = privileged_request(dir_ / "good.tar.gz");
    request.package = c.package;
    request.max_package_bytes = c.max_bytes;
    auto outcome = install_privileged(request);
    ASSERT_FALSE(outcome.ok()) << c.what;
    EXPECT_EQ(outcome.error().status, kHelperRefused) << c.what;
    EXPECT_EQ(outcome.error().text, kPackageRefused) << c.what;
    EXPECT_TRUE(untouched()) << c.what;
  }
}

// What someone besides the administrator may change, they could swap between the
// helper's check and its use.
TEST_F(InstallerTest, AsAdministratorAnInstallationOthersMayChangeIsRefused) {
  for (const auto& folder : {dir_ / "opt", install_}) {
    for (auto writable_by : {fs::perms::group_write, fs::perms::others_write}) {
      SCOPED_TRACE(folder.string() + " " + std::to_string(static_cast<int>(writable_by)));
      lay_out_old_installation();
      fs::permissions(folder, writable_by, fs::perm_options::add);
      auto outcome = install_privileged(privileged_request(dir_ / "good.tar.gz"));
      ASSERT_FALSE(outcome.ok());
      EXPECT_EQ(outcome.error().status, kHelperFailed);
      EXPECT_EQ(outcome.error().text, kInstallationRefused);
      EXPECT_TRUE(untouched());
    }
  }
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
  EXPECT_TRUE(read_file(install_ / "bin/tamrel-desktop") == kOldProgram && fs::exists(install_ / "old-only.txt"));
  EXPECT_EQ(entries_beside(), 1u);
}
#endif

}  // namespace
}  // namespace tamrel::updater
