// The update helper as pkexec runs it: as root, with PKEXEC_UID naming the user who
// asked, on an installation root owns. The test makes an unprivileged user of its
// own for the run (removed afterwards) and gives that user the package.
//
// The shipped helper trusts only the release key, so with it a package the user
// owns gets as far as the signature; the same helper built with the test hosts' key
// and older version shows the whole installation.
//
// Needs root (CI runs as root), useradd/userdel, prlimit and minisign.

#include "test_support.hpp"

#include "../support/child.hpp"
#include "../support/needs.hpp"
#include "updater/installer.hpp"
#include "updater/privileged.hpp"
#include "updater/release.hpp"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tamrel::updater;
using tamrel::test_support::Child;
using updater_test::read_file;
using updater_test::run;
using updater_test::write_file;

const std::string kOldProgram = "#!/bin/sh\necho old program\n";
const std::string kNewProgram = "#!/bin/sh\necho new program\n";

// An unprivileged user for one test, removed with it. useradd waits for no lock,
// so a busy machine (another test adding a user) is retried.
class TestUser {
 public:
  TestUser() : name_("tamrel-test-" + std::to_string(::getpid())) {
    if (::getpwnam(name_.c_str()) != nullptr) run("userdel " + name_);  // left by an earlier run that died
    for (int attempt = 0; attempt < 20 && !made_; ++attempt) {
      made_ = run("useradd --system --no-create-home --user-group --shell /usr/sbin/nologin " + name_);
      if (!made_) std::this_thread::sleep_for(250ms);
    }
    if (const passwd* entry = made_ ? ::getpwnam(name_.c_str()) : nullptr) {
      uid_ = entry->pw_uid;
      gid_ = entry->pw_gid;
    }
  }
  ~TestUser() {
    for (int attempt = 0; attempt < 20 && made_; ++attempt) {
      made_ = !run("userdel " + name_);
      if (made_) std::this_thread::sleep_for(250ms);
    }
  }
  TestUser(const TestUser&) = delete;
  TestUser& operator=(const TestUser&) = delete;

  [[nodiscard]] bool made() const { return made_ && uid_ != 0; }
  [[nodiscard]] uid_t uid() const { return uid_; }
  [[nodiscard]] gid_t gid() const { return gid_; }

 private:
  std::string name_;
  bool made_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// Path → owner, type, mode and content (its hash) of every entry below root.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    std::string value = std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + ":" + std::to_string(st.st_mode);
    if (S_ISREG(st.st_mode)) value += ":" + std::to_string(std::hash<std::string>{}(read_file(entry.path())));
    entries[fs::relative(entry.path(), root).string()] = value;
  }
  return entries;
}

struct Ran {
  int status;
  std::string said;  // the helper's standard error
};

class HelperAsRoot : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) TAMREL_MISSING() << "needs root: the helper runs as root and the test makes a user";
    for (const char* tool : {"useradd --help", "userdel --help", "prlimit --version", "minisign -v"})
      if (!run(tool)) TAMREL_MISSING() << "needs " << tool;
    user_ = std::make_unique<TestUser>();
    if (!user_->made()) TAMREL_MISSING() << "could not make a test user with useradd";

    // The user reaches its own folder below the test's; everything else is root's.
    fs::permissions(dir_.path(), fs::perms(0755));
    install_ = dir_ / "opt/tamrel";
    fs::create_directories(install_ / "bin");
    for (const auto& folder : {dir_ / "opt", install_, install_ / "bin"}) fs::permissions(folder, fs::perms(0755));
    write_file(install_ / "bin/tamrel-desktop", kOldProgram);
    fs::permissions(install_ / "bin/tamrel-desktop", fs::perms(0755));
    write_file(install_ / "old-only.txt", "old");
    home_ = dir_ / "home";
    fs::create_directory(home_);
    fs::permissions(home_, fs::perms(0700));
    give_to_user(home_);
  }

  void give_to_user(const fs::path& path) const {
    ASSERT_EQ(::lchown(path.c_str(), user_->uid(), user_->gid()), 0) << path;
  }

  // The helper put into the installation, as the release lays it out.
  void install_helper(const fs::path& built) const {
    fs::copy_file(built, install_ / "bin" / kUpdateHelperName, fs::copy_options::overwrite_existing);
    fs::permissions(install_ / "bin" / kUpdateHelperName, fs::perms(0755));
  }

  // A package the user owns, with a file too large for a small file-size limit.
  fs::path make_package(const std::string& name) const {
    std::string filler;
    for (unsigned i = 0; filler.size() < 256 * 1024; ++i) filler += std::to_string(i * 2654435761u);
    const fs::path package = home_ / name;
    updater_test::write_tar_gz(package, {{updater_test::Entry::file, "./bin/tamrel-desktop", kNewProgram, 0755},
                                         {updater_test::Entry::file, "./share/filler.txt", filler}});
    give_to_user(package);
    return package;
  }

  // As pkexec starts it: root, with the asking user in PKEXEC_UID; optionally under
  // a file-size limit the user set before.
  Ran run_helper(const fs::path& package, const std::string& signature, const std::string& file_size_limit = "") {
    std::vector<std::string> words{"prlimit"};
    if (!file_size_limit.empty()) words.push_back("--fsize=" + file_size_limit);
    words.insert(words.end(), {"--", (install_ / "bin" / kUpdateHelperName).string(), package.string(), signature});
    Child helper(words, {{"PKEXEC_UID", std::to_string(user_->uid())}}, dir_ / "helper.out", dir_ / "helper.err",
                 false);
    int status = helper.wait(60s);
    return {status, read_file(dir_ / "helper.err")};
  }

  updater_test::TempDir dir_;
  std::unique_ptr<TestUser> user_;
  fs::path install_;
  fs::path home_;
};

#if defined(SHIPPED_HELPER)
// The shipped helper: a package the user owns on a sound installation gets as far
// as the signature; an installation others may change, and a package the user does
// not own or that is not a plain file, are refused before that, with nothing changed
// and one answer for every package refused.
TEST_F(HelperAsRoot, TheShippedHelperReadsOnlyAPlainFileOfTheCallerForASoundInstallation) {
  install_helper(SHIPPED_HELPER);
  const fs::path package = make_package("package.tar.gz");
  const std::string signature =
      updater_test::base64(updater_test::sign(updater_test::make_key_pair(dir_.path(), "stranger"), package,
                                              "tamrel 99.0.0 " + std::string(platform_key()) + " package.tar.gz"));

  // Not the user's: root's file in the user's folder; the user's file in a folder
  // only root may enter; a device node and a link, both the user's.
  write_file(home_ / "roots.tar.gz", read_file(package));
  fs::create_directory(dir_ / "roots-only");
  fs::permissions(dir_ / "roots-only", fs::perms(0700));
  fs::copy_file(package, dir_ / "roots-only/package.tar.gz");
  give_to_user(dir_ / "roots-only/package.tar.gz");
  ASSERT_EQ(::mknod((home_ / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
  give_to_user(home_ / "device");
  fs::create_symlink(package, home_ / "link.tar.gz");
  give_to_user(home_ / "link.tar.gz");

  struct Case {
    const char* what;
    fs::path package;
    std::function<void()> arrange;
    int status;
    std::string answer;
  } cases[] = {
      {"the user's package on a root-owned installation", package, [] {}, kHelperRefused,
       "update signature was made with another key"},
      {"the folder above writable by its group", package,
       [&] { fs::permissions(dir_ / "opt", fs::perms::group_write, fs::perm_options::add); }, kHelperFailed,
       kInstallationRefused},
      {"the folder above owned by the user", package, [&] { give_to_user(dir_ / "opt"); }, kHelperFailed,
       kInstallationRefused},
      {"the installation writable by others", package,
       [&] { fs::permissions(install_, fs::perms::others_write, fs::perm_options::add); }, kHelperFailed,
       kInstallationRefused},
      {"a package owned by someone else", home_ / "roots.tar.gz", [] {}, kHelperRefused, kPackageRefused},
      {"the user's package in a folder only root may enter", dir_ / "roots-only/package.tar.gz", [] {}, kHelperRefused,
       kPackageRefused},
      {"a device node as the package", home_ / "device", [] {}, kHelperRefused, kPackageRefused},
      {"a link to the user's package", home_ / "link.tar.gz", [] {}, kHelperRefused, kPackageRefused},
      {"no such file", home_ / "missing.tar.gz", [] {}, kHelperRefused, kPackageRefused},
  };
  std::set<std::string> package_answers;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const auto before = snapshot(dir_ / "opt");
    const auto package_before = fs::is_regular_file(c.package) ? read_file(c.package) : "";
    auto ran = run_helper(c.package, signature);
    EXPECT_EQ(ran.status, c.status) << ran.said;
    EXPECT_EQ(ran.said, std::string(kUpdateHelperName) + ": " + c.answer + "\n");
    if (c.answer == kPackageRefused) package_answers.insert(ran.said);
    EXPECT_EQ(snapshot(dir_ / "opt"), before) << "nothing changed beside or in the installation";
    if (fs::is_regular_file(c.package)) {
      EXPECT_EQ(read_file(c.package), package_before);
    }
    // Back to a sound installation for the next case.
    ASSERT_EQ(::chown((dir_ / "opt").c_str(), 0, 0), 0);
    for (const auto& folder : {dir_ / "opt", install_}) fs::permissions(folder, fs::perms(0755));
  }
  EXPECT_EQ(package_answers.size(), 1u) << "one answer for every package refused";
}
#endif

#if defined(TEST_KEY_HELPER)
// Whether this process may raise a hard resource limit (CAP_SYS_RESOURCE): root
// through pkexec may, root in some containers may not.
bool may_raise_limits() {
  std::istringstream status(read_file("/proc/self/status"));
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("CapEff:")) return (std::stoull(line.substr(7), nullptr, 16) >> 24 & 1) != 0;
  return false;
}

// The whole installation as root: the user's package is copied once, verified,
// unpacked, handed to the installation's owner and swapped in; the same signed
// package in a file the user does not own is never read. A file-size limit
// the user set before pkexec never stops the helper halfway: it is lifted, or
// where root may not lift it the helper fails cleanly with nothing left behind.
TEST_F(HelperAsRoot, InstallsTheCallersSignedPackageAndNoLimitTheCallerSetStopsItHalfway) {
  install_helper(TEST_KEY_HELPER);
  const fs::path package = make_package("tamrel-0.1.3.tar.gz");
  updater_test::KeyPair key{fs::path(E2E_RELEASE_KEY).string() + ".pub", E2E_RELEASE_KEY, {}, {}};
  const std::string signature = updater_test::base64(
      updater_test::sign(key, package, "tamrel 0.1.3 " + std::string(platform_key()) + " tamrel-0.1.3.tar.gz"));
  auto beside = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "opt")) names.insert(entry.path().filename().string());
    return names;
  };

  // Signed, but not the caller's file: never read.
  write_file(home_ / "roots.tar.gz", read_file(package));
  const auto before = snapshot(dir_ / "opt");
  auto not_callers = run_helper(home_ / "roots.tar.gz", signature);
  EXPECT_EQ(not_callers.status, kHelperRefused);
  EXPECT_EQ(not_callers.said, std::string(kUpdateHelperName) + ": " + kPackageRefused + "\n");
  EXPECT_EQ(snapshot(dir_ / "opt"), before);

  auto limited = run_helper(package, signature, "4096");
  if (may_raise_limits()) {
    ASSERT_EQ(limited.status, 0) << limited.said;
  } else {
    EXPECT_EQ(limited.status, kHelperFailed) << limited.said;
    EXPECT_EQ(read_file(install_ / "bin/tamrel-desktop"), kOldProgram);
    EXPECT_TRUE(fs::exists(install_ / "old-only.txt"));
    EXPECT_EQ(beside(), std::set<std::string>{"tamrel"}) << "nothing left behind";
    auto ran = run_helper(package, signature);
    ASSERT_EQ(ran.status, 0) << ran.said;
  }

  EXPECT_EQ(read_file(install_ / "bin/tamrel-desktop"), kNewProgram);
  EXPECT_FALSE(fs::exists(install_ / "old-only.txt"));
  EXPECT_EQ(tamrel::test_support::stdout_of("'" + (install_ / "bin/tamrel-desktop").string() + "'").text,
            "new program\n");
  for (const auto& [path, value] : snapshot(install_))
    EXPECT_TRUE(value.starts_with("0:0:")) << path << " belongs to the installation's owner: " << value;
  struct stat st {};
  ASSERT_EQ(::stat(install_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(beside(), std::set<std::string>{"tamrel"});
}
#endif

}  // namespace
