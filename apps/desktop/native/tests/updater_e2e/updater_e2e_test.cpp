// The updater end to end under X: an installation of an older program (made the way
// scripts/release.sh lays it out) finds a newer signed release on a loopback HTTPS
// server, downloads it with progress through the page's own update code, installs
// it and restarts into it. A release whose signature does not verify is refused and
// leaves the installation as it was. The programs run the shipped updater wiring:
// endpoint, key and version come from their compiled-in context, and only the
// transport is the test's (the test CA, the download host rerouted to loopback).
//
// Needs DISPLAY (Xvfb), openssl, minisign, node and the page's npm packages (the
// test page bundles the page's update code with rolldown).

#include "test_support.hpp"

#include "../support/child.hpp"

#include "../support/needs.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using updater_test::fs::path;
namespace fs = std::filesystem;
using updater_test::read_file;
using updater_test::run;
using updater_test::write_file;

const std::string kDesktopDir = std::string(E2E_REPO_ROOT) + "/apps/desktop";
const std::string kHost = E2E_DOWNLOAD_HOST;  // the compiled-in endpoint's host

std::string quoted(const path& p) { return "'" + p.string() + "'"; }

// Path → mode and content of every entry below root: "byte for byte" made checkable.
std::map<std::string, std::string> snapshot(const path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    auto status = fs::symlink_status(entry.path());
    std::string value = std::to_string(static_cast<int>(status.permissions())) + ":" +
                        std::to_string(static_cast<int>(status.type())) + ":";
    if (status.type() == fs::file_type::regular) value += read_file(entry.path());
    entries[fs::relative(entry.path(), root).string()] = value;
  }
  return entries;
}

std::set<std::string> names_in(const path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

struct Started {
  std::string version;
  std::string program;
  pid_t pid = 0;
};

// The installed program as the desktop starts it, with its output in files. The
// test process adopts the program's restarted copy (child subreaper), so every
// process it started is waited for or ended by its id.
class InstalledRun {
 public:
  InstalledRun(const path& program, const std::vector<std::string>& args, const path& out, const path& err)
      : out_(out), err_(err) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    pid_ = tamrel::test_support::spawn_with_output({.argv = words, .out = out, .err = err, .append = true});
    if (pid_ < 0) pid_ = 0;
  }
  ~InstalledRun() { end_all(); }

  [[nodiscard]] std::string out() const { return fs::exists(out_) ? read_file(out_) : ""; }
  [[nodiscard]] std::string err() const { return fs::exists(err_) ? read_file(err_) : ""; }

  // The last "RESULT" line whose JSON holds `key`, waiting up to `limit`.
  std::optional<json> result_with(const std::string& key, std::chrono::seconds limit) {
    std::optional<json> found;
    tamrel::test_support::until(
        [&] {
          std::istringstream lines(out());
          for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("RESULT ")) continue;
            auto value = json::parse(line.substr(7), nullptr, false);
            if (value.is_object() && value.contains(key)) found = value;
          }
          return found.has_value();
        },
        limit, 100ms);
    return found;
  }

  // The updater's start-up lines, one per process that ran.
  [[nodiscard]] std::vector<Started> starts() const {
    static const std::regex line(R"(UPDATER version=(\S+) program=(\S+) pid=(\d+))");
    std::vector<Started> all;
    std::istringstream lines(out());
    for (std::string text; std::getline(lines, text);) {
      std::smatch m;
      if (std::regex_match(text, m, line)) all.push_back({m[1], m[2], static_cast<pid_t>(std::stoi(m[3]))});
    }
    return all;
  }

  // Exit status of the first program (its restarted copy is a different process).
  int first_status() {
    if (!first_status_) wait_children(30s);
    return first_status_.value_or(-1);
  }

  // Waits for every adopted child (the programs and WebKit's helpers) to end.
  void wait_children(std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      pid_t done = waitpid(-1, &status, WNOHANG);
      if (done == pid_) first_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (done < 0) return;  // no children left
      if (done == 0) std::this_thread::sleep_for(50ms);
    }
  }

 private:
  void end_all() {
    wait_children(15s);
    // Whatever is left past the limit: the programs this test started, by their ids.
    std::vector<pid_t> ids{pid_};
    for (const auto& s : starts()) ids.push_back(s.pid);
    for (pid_t id : ids)
      if (id > 0 && kill(id, 0) == 0) kill(id, SIGKILL);
    wait_children(5s);
  }

  path out_, err_;
  pid_t pid_ = 0;
  std::optional<int> first_status_;
};

class UpdaterEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) TAMREL_MISSING() << "no DISPLAY (run under Xvfb)";
    if (!run("minisign -v") || !run("openssl version")) TAMREL_MISSING() << "minisign or openssl tool missing";
    if (!fs::exists(kDesktopDir + "/node_modules/.bin/rolldown"))
      TAMREL_MISSING() << "the page's npm packages are not installed";
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    fs::create_directories(dir_ / "tls");
    server_ = std::make_unique<updater_test::TlsServer>(dir_ / "tls", kHost);
    key_ = release_key();
    bundle_page();
    make_release();
    install_old_program();

    setenv("TAMREL_E2E_CA", server_->ca_file().c_str(), 1);
    setenv("TAMREL_E2E_CONNECT_TO", server_->connect_to().c_str(), 1);
  }

  // The key pair whose public half the hosts were built with.
  static updater_test::KeyPair release_key() {
    updater_test::KeyPair key{path(E2E_RELEASE_KEY).string() + ".pub", E2E_RELEASE_KEY, {}, {}};
    key.public_text = read_file(key.public_file);
    key.configured = updater_test::base64(key.public_text);
    return key;
  }

  void bundle_page() {
    fs::create_directories(dir_ / "page");
    fs::copy_file(path(E2E_DIR) / "page/index.html", dir_ / "page/index.html");
    ASSERT_TRUE(run("cd '" + kDesktopDir + "' && node_modules/.bin/rolldown " +
                    quoted(path(E2E_DIR) / "page/entry.ts") + " --format iife --platform browser --file " +
                    quoted(dir_ / "page/app.js") + " >/dev/null 2>&1"))
        << "bundling the test page failed";
  }

  // The release of the newer program, made by the release script itself.
  void make_release() {
    ASSERT_TRUE(run(quoted(path(E2E_REPO_ROOT) / "scripts/release.sh") + " --key " + quoted(key_.secret_file) +
                    " --base-url https://" + kHost + "/desktop --pubkey '" + key_.configured + "' --program " +
                    quoted(E2E_HOST_NEW) + " --notes Yenilikler --out " + quoted(dir_ / "release") + " >/dev/null"))
        << "scripts/release.sh failed";
    description_ = json::parse(read_file(dir_ / "release/latest.json"));
    std::string url = description_["platforms"].begin().value()["url"];
    package_path_ = "/desktop/" + url.substr(url.rfind('/') + 1);
    package_ = dir_ / "release" / package_path_.substr(9);
    ASSERT_TRUE(fs::exists(package_)) << package_;
  }

  // The older program, laid out as the release script lays out an installation.
  void install_old_program() {
    install_ = dir_ / "opt/tamrel";
    fs::create_directories(install_ / "bin");
    fs::copy_file(E2E_HOST_OLD, install_ / "bin/tamrel-desktop");
    fs::permissions(install_ / "bin/tamrel-desktop", fs::perms(0755));
  }

  void publish(const std::string& package_bytes, const std::string& signature_base64) {
    json description = description_;
    description["platforms"].begin().value()["signature"] = signature_base64;
    server_->set("/desktop/latest.json", {200, description.dump()});
    server_->set(package_path_, {200, package_bytes});
  }

  std::unique_ptr<InstalledRun> start() {
    write_file(dir_ / "probe.js", read_file(path(E2E_DIR) / "update_probe.js"));
    return std::make_unique<InstalledRun>(
        install_ / "bin/tamrel-desktop",
        std::vector<std::string>{"--data-dir", (dir_ / "data").string(), "--page-dir", (dir_ / "page").string(),
                                 "--script", (dir_ / "probe.js").string(), "--quit"},
        dir_ / "out.txt", dir_ / "err.txt");
  }

  updater_test::TempDir dir_;
  std::unique_ptr<updater_test::TlsServer> server_;
  updater_test::KeyPair key_;
  json description_;
  std::string package_path_;
  path package_;
  path install_;
};

TEST_F(UpdaterEndToEnd, InstalledProgramUpdatesItselfAndRestartsIntoTheNewVersion) {
  publish(read_file(package_), description_["platforms"].begin().value()["signature"]);
  const std::string offered = description_["version"];
  const auto size = static_cast<std::int64_t>(fs::file_size(package_));

  auto program = start();
  auto result = program->result_with("second", 60s);
  ASSERT_TRUE(result) << program->out() << program->err();
  EXPECT_EQ(program->first_status(), 0) << program->err();

  // The first start saw the release, through the page's own check.
  const json& first = (*result)["first"];
  ASSERT_TRUE(first.is_object()) << result->dump();
  EXPECT_EQ(first["release"]["version"], offered);
  EXPECT_EQ(first["release"]["currentVersion"], E2E_OLD_VERSION);
  EXPECT_FALSE(first.contains("error")) << first.dump();

  // Started with the package's size, Progress adding up to it, then Finished.
  const json& events = first["events"];
  ASSERT_GE(events.size(), 3u) << events.dump();
  EXPECT_EQ(events.front()["event"], "Started");
  EXPECT_EQ(events.front()["data"]["contentLength"], size);
  EXPECT_EQ(events.back()["event"], "Finished");
  std::int64_t received = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress") << events[i].dump();
    received += events[i]["data"]["chunkLength"].get<std::int64_t>();
  }
  EXPECT_EQ(received, size);
  EXPECT_EQ(first["percents"].back(), 100);

  // Two processes ran from the same path: the old version, then the new one.
  auto starts = program->starts();
  ASSERT_EQ(starts.size(), 2u) << program->out();
  EXPECT_EQ(starts[0].version, E2E_OLD_VERSION);
  EXPECT_EQ(starts[1].version, offered);
  EXPECT_EQ(starts[0].program, (install_ / "bin/tamrel-desktop").string());
  EXPECT_EQ(starts[1].program, starts[0].program);
  EXPECT_NE(starts[1].pid, starts[0].pid);
  // The restarted program finds nothing newer than itself.
  EXPECT_TRUE((*result)["second"]["release"].is_null()) << result->dump();

  // The installation is the new program now, and the swap left nothing beside it.
  EXPECT_EQ(read_file(install_ / "bin/tamrel-desktop"), read_file(E2E_HOST_NEW));
  EXPECT_EQ(names_in(install_.parent_path()), std::set<std::string>{"tamrel"});
}

TEST_F(UpdaterEndToEnd, ReleaseWhoseSignatureDoesNotVerifyIsRefusedAndChangesNothing) {
  const std::string package = read_file(package_);
  const std::string good_signature = description_["platforms"].begin().value()["signature"];
  auto stranger = updater_test::make_key_pair(dir_.path(), "stranger");
  std::string tampered = package;
  tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x5a);

  struct Case {
    std::string name;
    std::string package;
    std::string signature;
    std::string error;
    bool at_check;  // refused by the check already, so never downloaded
  } cases[] = {
      {"signed with another key", package, updater_test::base64(updater_test::sign(stranger, package_)),
       "update signature was made with another key", true},
      {"package changed after signing", tampered, good_signature, "update signature does not verify", false},
  };

  const auto before = snapshot(install_);
  const auto beside = names_in(install_.parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    publish(c.package, c.signature);
    fs::remove_all(dir_ / "data");
    fs::remove(dir_ / "out.txt");
    auto program = start();
    auto result = program->result_with("first", 60s);
    ASSERT_TRUE(result) << program->out() << program->err();
    EXPECT_EQ(program->first_status(), 0) << program->err();

    const json& first = (*result)["first"];
    ASSERT_TRUE(first.is_object()) << result->dump();
    if (c.at_check) {
      EXPECT_NE(first.value("checkError", "").find(c.error), std::string::npos) << first.dump();
    } else {
      EXPECT_NE(first.value("error", "").find(c.error), std::string::npos) << first.dump();
      // The whole package came in before it was refused.
      EXPECT_EQ(first["events"].back()["event"], "Finished") << first.dump();
    }
    EXPECT_EQ(program->starts().size(), 1u) << "the program restarted: " << program->out();
    EXPECT_EQ(snapshot(install_), before);
    EXPECT_EQ(names_in(install_.parent_path()), beside);
  }
}

}  // namespace
