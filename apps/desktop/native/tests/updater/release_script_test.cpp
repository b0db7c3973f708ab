// The release script's output is what the updater accepts: its latest.json parses,
// its signature verifies under the trusted key, and its package installs.
#include "updater/installer.hpp"
#include "updater/minisign.hpp"
#include "updater/release.hpp"

#include "test_support.hpp"

#include "../support/needs.hpp"

#include <gtest/gtest.h>

namespace tamrel::updater {
namespace {

using namespace updater_test;

// Runs scripts/release.sh with a fresh key and a shell-script program. It then passes the output
// through parse_release, the minisign checks and FolderInstaller in turn. The test skips when
// minisign or node is missing.
TEST(ReleaseScript, MakesAPackageTheUpdaterVerifiesAndInstalls) {
  if (!run("minisign -v") || !run("node --version")) TAMREL_MISSING() << "minisign or node missing";
  TempDir dir;
  auto key = make_key_pair(dir.path(), "release");
  fs::create_directories(dir / "build");
  write_file(dir / "build/tamrel-desktop", "#!/bin/sh\necho new\n");
  fs::permissions(dir / "build/tamrel-desktop", fs::perms::owner_all);

  const std::string script = std::string(TAMREL_REPO_ROOT) + "/scripts/release.sh";
  // Every path and value is wrapped in single quotes, so folders with spaces still reach the
  // script as one argument each.
  ASSERT_TRUE(run("'" + script + "' --key '" + key.secret_file.string() +
                  "' --base-url https://downloads.test/desktop/ --notes 'Yeni sürüm' --out '" + (dir / "out").string() +
                  "' --program '" + (dir / "build/tamrel-desktop").string() + "' --pubkey '" + key.configured + "'"));

  auto release = parse_release(read_file(dir / "out/latest.json"));
  ASSERT_TRUE(release.ok()) << release.error();
  EXPECT_EQ(release.value().notes, "Yeni sürüm");
  // The expected name joins the version and platform_key. For example, version 1.0.0 on platform P
  // gives tamrel-1.0.0-P.tar.gz. Because the base URL already ends in a slash, the expected URL
  // adds none.
  const std::string package_name = "tamrel-" + release.value().version + "-" + std::string(platform_key()) + ".tar.gz";
  EXPECT_EQ(release.value().url, "https://downloads.test/desktop/" + package_name);

  auto pub = parse_public_key(key.configured);
  auto sig = parse_signature(release.value().signature);
  ASSERT_TRUE(pub.ok() && sig.ok());
  auto verified = verify_file(pub.value(), sig.value(), dir / "out" / package_name);
  ASSERT_TRUE(verified.ok()) << verified.error();

  fs::create_directories(dir / "opt/tamrel/bin");
  write_file(dir / "opt/tamrel/bin/tamrel-desktop", "old");
  FolderInstaller installer(InstallLayout{dir / "opt/tamrel", "bin/tamrel-desktop"}, make_program_runner());
  // install receives the signature text taken from latest.json. The "old" program must then be
  // replaced by the built script's exact bytes.
  auto installed = installer.install(dir / "out" / package_name, release.value().signature);
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(read_file(dir / "opt/tamrel/bin/tamrel-desktop"), "#!/bin/sh\necho new\n");
}

TEST(ReleaseScript, RefusesAKeyTheProgramDoesNotTrustAndPlainHttp) {
  if (!run("minisign -v") || !run("node --version")) TAMREL_MISSING() << "minisign or node missing";
  TempDir dir;
  auto key = make_key_pair(dir.path(), "release");
  auto trusted = make_key_pair(dir.path(), "trusted");
  write_file(dir / "tamrel-desktop", "x");
  fs::permissions(dir / "tamrel-desktop", fs::perms::owner_all);
  // common carries the signing key, the output folder and the program; each run adds only its base
  // URL and pubkey.
  const std::string common = "'" + std::string(TAMREL_REPO_ROOT) + "/scripts/release.sh' --key '" +
                             key.secret_file.string() + "' --out '" + (dir / "out").string() + "' --program '" +
                             (dir / "tamrel-desktop").string() + "'";
  EXPECT_FALSE(run(common + " --base-url https://downloads.test/desktop --pubkey '" + trusted.configured + "'"));
  EXPECT_FALSE(fs::exists(dir / "out/latest.json"));
  EXPECT_FALSE(run(common + " --base-url http://downloads.test/desktop --pubkey '" + key.configured + "'"));
}

}  // namespace
}  // namespace tamrel::updater
