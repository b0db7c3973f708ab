/*
 * Tests the Updater directly against ReleaseFixture's loopback HTTPS server and minisign keys.
 * Each test publishes a signed release description, calls check to get an offered release, and
 * calls download_and_install to fetch, verify and install it, collecting the events its callback
 * receives. The cases cover version comparison and the version, platform and package named in the
 * signature's trusted comment. They also cover malformed descriptions and transport errors,
 * certificate trust, progress totals with and without a Content-Length, refused packages, endpoint
 * fallback, nested installs, inherited descriptors, and where the download is written.
 */
#include "updater/updater.hpp"

#include "release_fixture.hpp"

#include "../support/descriptors.hpp"

namespace tamrel::updater {
namespace {

using namespace updater_test;
using nlohmann::json;

class UpdaterTest : public ReleaseFixture {
 protected:
  // Runs check and then download_and_install with no headers. A failed check or an absent release
  // becomes an error, so a test can assert on one Result; events are appended in the order they
  // arrive.
  Result<void> install(const std::shared_ptr<Updater>& updater, std::vector<json>& events) {
    auto found = updater->check({});
    if (!found) return make_error(found.error());
    if (!found.value()) return make_error("no release");
    return updater->download_and_install(*found.value(), {}, [&](const json& e) { events.push_back(e); });
  }

  // Adds up chunkLength over Progress events only. The tests expect the sum to equal the package
  // size in bytes.
  static std::uint64_t progress_total(const std::vector<json>& events) {
    std::uint64_t total = 0;
    for (const auto& e : events)
      if (e["event"] == "Progress") total += e["data"]["chunkLength"].get<std::uint64_t>();
    return total;
  }
};

TEST_F(UpdaterTest, CheckOffersOnlyANewerRelease) {
  auto package = make_package();
  auto updater = make_updater();
  struct Case {
    const char* version;
    bool offered;
  } cases[] = {{"0.1.2", false},       {"0.1.1", false}, {"0.1.2-rc.1", false},
               {"0.1.3-beta.1", true}, {"0.1.3", true},  {"0.2.0", true}};
  for (const auto& c : cases) {
    publish(c.version, package, sign_release(package, c.version));
    auto found = updater->check({{"X-Probe", "1"}});
    ASSERT_TRUE(found.ok()) << c.version << ": " << found.error();
    EXPECT_EQ(found.value().has_value(), c.offered) << c.version;
    if (found.value()) {
      EXPECT_EQ(found.value()->version, c.version);
      EXPECT_EQ(found.value()->notes, "Yenilikler");
      EXPECT_EQ(found.value()->pub_date, "2026-12-01T10:00:00Z");
    }
  }
  // Only the last request's head is checked, which is the last check's description request.
  EXPECT_NE(server_->request_heads().back().find("X-Probe: 1"), std::string::npos) << "caller's headers are sent";
}

// An older release signed in its day, re-served under a newer version number, or a
// signature made for another platform or package: refused at the check.
TEST_F(UpdaterTest, CheckGoesByTheSignedVersion) {
  auto package = make_package();
  auto updater = make_updater();
  // Each bad comment follows "tamrel <version> <platform> <package>" with one part wrong, or names
  // nothing at all.
  const std::string platform(platform_key());
  struct Case {
    const char* name;
    std::string version;
    std::string comment;
    const char* error;
  } cases[] = {
      {"older release offered as newer", "0.9.0", "tamrel 0.1.1 " + platform + " tamrel-linux-x86_64.tar.gz",
       "update signature is for version 0.1.1, not 0.9.0"},
      {"another platform", "0.1.3", "tamrel 0.1.3 linux-sparc tamrel-linux-x86_64.tar.gz",
       "update signature is for linux-sparc"},
      {"another package", "0.1.3", "tamrel 0.1.3 " + platform + " tamrel-0.1.1.tar.gz",
       "update signature is for the package tamrel-0.1.1.tar.gz"},
      {"a comment naming nothing", "0.1.3", "timestamp:1 file:pkg", "update signature does not name its release"},
  };
  for (const auto& c : cases) {
    // Signs the package directly with each case's comment and serves it under that case's version.
    publish(c.version, package, sign(key_, package, c.comment));
    auto found = updater->check({});
    ASSERT_FALSE(found.ok()) << c.name;
    EXPECT_NE(found.error().find(c.error), std::string::npos) << c.name << ": " << found.error();
  }
  // The comment is the signer's: one changed after signing does not verify.
  auto signature = sign_release(package, "0.1.1");
  auto at = signature.find("tamrel 0.1.1");
  // 12 is the length of "tamrel 0.1.1", so only the version inside the comment changes, after it
  // was signed.
  signature.replace(at, 12, "tamrel 0.9.0");
  publish("0.9.0", package, signature);
  auto forged = updater->check({});
  ASSERT_FALSE(forged.ok());
  // The edit is reported as a comment that does not verify, not as a version mismatch.
  EXPECT_EQ(forged.error(), "update signature: trusted comment does not verify");

  // A correct release afterwards is offered, so the same updater still works after these refusals.
  publish("0.1.3", package, sign_release(package, "0.1.3"));
  auto good = updater->check({});
  ASSERT_TRUE(good.ok()) << good.error();
  EXPECT_TRUE(good.value().has_value());
}

TEST_F(UpdaterTest, CheckFailsWithAClearTextOnBadDescriptionsAndTransport) {
  auto updater = make_updater();
  const std::string package_url = server_->url(kPackagePath);
  const std::string platform(platform_key());
  struct Case {
    const char* name;
    TlsServer::Reply reply;
    const char* expected_part;
  } cases[] = {
      {"not JSON", {200, "<html>"}, "malformed release description"},
      // Under the 1 MiB answer limit, but deep enough to overflow the stack when copied.
      {"nested 200,000 deep",
       {200, R"({"version":"9.0.0","notes":)" + std::string(200'000, '[') + std::string(200'000, ']') + "}"},
       "malformed release description: nested deeper than 64 levels"},
      {"no version", {200, R"({"platforms":{}})"}, "no \"version\""},
      {"bad version", {200, R"({"version":"next","platforms":{}})"}, "invalid version"},
      {"no package for this platform",
       {200, R"({"version":"0.2.0","platforms":{"windows-x86_64":{"url":"https://a/b","signature":"x"}}})"},
       "no package for"},
      {"plain http package",
       {200,
        json{{"version", "0.2.0"}, {"platforms", {{platform, {{"url", "http://updates.test/p"}, {"signature", "x"}}}}}}
            .dump()},
       "https"},
      {"server error", {500, "oops"}, "HTTP 500"},
  };
  // Each reply replaces the description. The error has to contain the expected text, not equal it.
  for (const auto& c : cases) {
    server_->set(kDescriptionPath, c.reply);
    auto found = updater->check({});
    ASSERT_FALSE(found.ok()) << c.name;
    EXPECT_NE(found.error().find(c.expected_part), std::string::npos) << c.name << ": " << found.error();
  }
}

TEST_F(UpdaterTest, CheckRefusesPlainHttpAndUntrustedServers) {
  auto plain = settings();
  plain.endpoints = {"http://updates.test/desktop/latest.json"};
  // create accepts the plain-http endpoint; the refusal comes from check.
  auto refused = Updater::create(plain, http(), installer()).value()->check({});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("https"), std::string::npos) << refused.error();

  // A client that trusts another CA refuses the server's certificate.
  fs::create_directories(dir_ / "other-tls");
  TlsServer other(dir_ / "other-tls", "updates.test");
  // TestTransport pairs the other server's CA with server_'s connect-to mapping. The request
  // reaches server_ while trusting the wrong CA.
  std::shared_ptr<net::HttpClient> distrusting =
      net::make_http_client(net::TestTransport{other.ca_file().string(), server_->connect_to()});
  auto untrusted = Updater::create(settings(), distrusting, installer()).value()->check({});
  ASSERT_FALSE(untrusted.ok());
  EXPECT_NE(untrusted.error().find("certificate"), std::string::npos) << untrusted.error();

  auto no_key = settings();
  no_key.pubkey = "not a key";
  // A key that cannot be read fails at create, before any request is made.
  EXPECT_FALSE(Updater::create(no_key, http(), installer()).ok());
}

TEST_F(UpdaterTest, InstallsAGoodPackageWithProgressThatAddsUpToItsSize) {
  // The test runs twice. With a Content-Length, Started carries the size. Without one,
  // contentLength is null and the body ends when the connection closes.
  for (bool with_length : {true, false}) {
    SCOPED_TRACE(with_length ? "announced length" : "no length");
    // Rewrites the old program before each round, so the second round does not start from the
    // first round's result.
    write_file(install_ / "bin/tamrel-desktop", "old program");
    auto package = make_package();
    publish("0.1.3", package, sign_release(package, "0.1.3"), with_length);
    std::vector<json> events;
    auto result = install(make_updater(), events);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(installed());

    const auto size = fs::file_size(package);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["event"], "Started");
    EXPECT_EQ(events.front()["data"]["contentLength"], with_length ? json(size) : json(nullptr));
    EXPECT_EQ(events.back(), json({{"event", "Finished"}}));
    // More events than Started, one Progress and Finished, so the download arrived in several
    // chunks.
    EXPECT_GT(events.size(), 3u) << "several progress messages for a package of " << size << " bytes";
    EXPECT_EQ(progress_total(events), size);
  }
}

TEST_F(UpdaterTest, ABadSignatureOrAChangedPackageLeavesTheInstallation) {
  auto package = make_package();
  const std::string good = sign_release(package, "0.1.3");
  // A second key pair in the same folder, whose signatures the updater must not accept.
  auto other_key = make_key_pair(dir_.path(), "other");

  publish("0.1.3", package, sign_release(package, "0.1.3", &other_key));
  std::vector<json> events;
  auto other = install(make_updater(), events);
  ASSERT_FALSE(other.ok());
  EXPECT_NE(other.error().find("another key"), std::string::npos) << other.error();
  EXPECT_TRUE(untouched());

  publish("0.1.3", package, good);
  std::string changed = read_file(package);
  // Flips the lowest bit of the middle byte, which keeps the size the same, so only signature
  // verification can notice.
  changed[changed.size() / 2] ^= 1;
  server_->set(kPackagePath, {200, changed});
  auto tampered = install(make_updater(), events);
  ASSERT_FALSE(tampered.ok());
  EXPECT_NE(tampered.error().find("does not verify"), std::string::npos) << tampered.error();
  EXPECT_TRUE(untouched());
}

TEST_F(UpdaterTest, ASignedPackageWithAnEscapingPathIsRefused) {
  auto package = make_package({{Entry::file, "../../escaped.txt", "x"}});
  publish("0.1.3", package, sign_release(package, "0.1.3"));
  std::vector<json> events;
  auto result = install(make_updater(), events);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("refused"), std::string::npos) << result.error();
  EXPECT_TRUE(untouched());
  EXPECT_FALSE(fs::exists(dir_ / "escaped.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "opt"), fs::directory_iterator()), 1);
}

TEST_F(UpdaterTest, TriesTheNextEndpointWhenOneFails) {
  auto package = make_package();
  publish("0.1.3", package, sign_release(package, "0.1.3"));
  auto both = settings();
  // No reply is set for /missing.json, so the first endpoint answers 404 and the second one has
  // the release.
  both.endpoints = {server_->url("/missing.json"), server_->url(kDescriptionPath)};
  auto found = Updater::create(both, http(), installer()).value()->check({});
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_TRUE(found.value().has_value());
  EXPECT_EQ(found.value()->version, "0.1.3");
}

TEST_F(UpdaterTest, ASecondInstallationWhileOneRunsIsRefused) {
  auto package = make_package();
  publish("0.1.3", package, sign_release(package, "0.1.3"));
  auto updater = make_updater();
  auto release = updater->check({}).value().value();
  std::optional<Result<void>> nested;
  auto first = updater->download_and_install(release, {}, [&](const json& event) {
    // Starts a second install from inside the first one's Started event. The first install still
    // has to finish and install.
    if (event["event"] == "Started") nested = updater->download_and_install(release, {}, [](const json&) {});
  });
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(nested.has_value());
  ASSERT_FALSE(nested->ok());
  EXPECT_EQ(nested->error(), "an update is already being installed");
  EXPECT_TRUE(installed());
}

TEST_F(UpdaterTest, AFailedDownloadSendsNoProgressAndChangesNothing) {
  auto package = make_package();
  publish("0.1.3", package, sign_release(package, "0.1.3"));
  server_->set(kPackagePath, {404, "gone"});
  std::vector<json> events;
  auto result = install(make_updater(), events);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("HTTP 404"), std::string::npos) << result.error();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(untouched());
}

TEST_F(UpdaterTest, AToolStartedDuringTheDownloadInheritsNothing) {
  // Neither the package being written nor the connection it comes through.
  auto package = make_package();
  publish("0.1.3", package, sign_release(package, "0.1.3"));
  auto updater = make_updater();
  auto found = updater->check({});
  ASSERT_TRUE(found.ok() && found.value()) << (found.ok() ? "no release" : found.error());
  using namespace tamrel::test_support;
  const auto before = descriptors_of_a_started_tool();
  std::optional<std::vector<std::string>> seen;
  auto result = updater->download_and_install(*found.value(), {}, [&](const json& e) {
    // Looks once, at the first Progress, while the download file and its connection are open, and
    // keeps only descriptors that were not there before.
    if (e["event"] == "Progress" && !seen) seen = without(descriptors_of_a_started_tool(), before);
  });
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_TRUE(seen) << "no progress message";
  EXPECT_EQ(*seen, std::vector<std::string>{});
}

// Sets an environment variable for a scope, then puts back what was there.
class EnvOverride {
 public:
  EnvOverride(const char* name, const std::string& value) : name_(name) {
    // Copies the old value, because the pointer from getenv may not survive the setenv below.
    if (const char* was = std::getenv(name)) previous_ = was;
    ::setenv(name, value.c_str(), 1);
  }
  // Puts the old value back, or removes the variable when there was none.
  ~EnvOverride() { previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_); }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  // Points at the caller's string, so the name must outlive this object; string literals do.
  const char* name_;
  std::optional<std::string> previous_;
};

// The names in folder (none when it is missing).
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads make a missing folder, or an error partway through, end the list
  // instead of throwing.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

TEST_F(UpdaterTest, TheDownloadGoesToAFolderOfTheUsersOwnNotTheSharedTemporaryOne) {
  fs::create_directories(dir_ / "tmp");
  // TMPDIR points at an empty folder so the test can see whether the download lands there.
  // XDG_CACHE_HOME names a folder that does not exist yet.
  EnvOverride tmp("TMPDIR", (dir_ / "tmp").string());
  EnvOverride cache("XDG_CACHE_HOME", (dir_ / "cache").string());
  auto package = make_package();
  publish("0.1.3", package, sign_release(package, "0.1.3"));
  auto updater = make_updater();
  auto found = updater->check({});
  ASSERT_TRUE(found.ok() && found.value()) << (found.ok() ? "no release" : found.error());
  std::optional<std::vector<std::string>> shared, own;
  auto result = updater->download_and_install(*found.value(), {}, [&](const json& e) {
    // Looks only once, at the first Progress, while the download file still exists.
    if (e["event"] != "Progress" || shared) return;
    shared = names_in(dir_ / "tmp");
    own = names_in(dir_ / "cache/tamrel");
  });
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_TRUE(shared && own) << "no progress message";
  EXPECT_EQ(*shared, std::vector<std::string>{});
  ASSERT_EQ(own->size(), 1U);
  EXPECT_TRUE(own->front().starts_with("tamrel-download-")) << own->front();
  // After the install, the cache folder is listed again and must be empty.
  EXPECT_EQ(names_in(dir_ / "cache/tamrel"), std::vector<std::string>{}) << "the download was not removed";
}

}  // namespace
}  // namespace tamrel::updater
