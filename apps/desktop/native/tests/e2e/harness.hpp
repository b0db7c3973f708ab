#pragma once
// What the real-program tests share: a child program in a process group of its own
// whose output is followed line by line, the stand-in API on 127.0.0.1:8787, and a
// fixture that runs the shell's test host (or another host built like it) in a
// D-Bus session of its own with an unlocked keyring kept in the test's home.
//
// Probes are page scripts (probes/*.js) the host runs once the page is ready; they
// read and report ("E2E-STAGE <name> <json>" console lines while running, "RESULT
// <json>" at the end), and the test gives keys and clicks with xdotool. A probe that
// starts with prelude.js's helpers is started with start_program(..., {.prelude = true}).
//
// Each executable defines TAMREL_TEST_HOST, TAMREL_E2E_PROBES, TAMREL_KEYRING_SH,
// TAMREL_DEV_API_SERVER and TAMREL_ARTIFACTS.

#include "../support/child.hpp"
#include "../support/needs.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace tamrel::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

inline const std::string kHost = TAMREL_TEST_HOST;
inline const std::string kProbes = TAMREL_E2E_PROBES;
inline const std::string kKeyringSh = TAMREL_KEYRING_SH;
inline const std::string kDevApi = TAMREL_DEV_API_SERVER;
inline const fs::path kArtifacts = TAMREL_ARTIFACTS;
constexpr int kStandInPort = 8787;  // the compiled-in front end's API and auth address
inline const std::string kAuthKey = "sb-tamrel-auth-token";
inline const std::string kEmail = "demo@tamrel.test";
inline const std::string kPassword = "tamrel-demo-1";
// How long a test waits for what a probe prints (a stage, its result): longer than the
// probe's own waits for a start, a sign-in and the first answers on a busy two-core
// machine, so that a probe that gives up still reports why. Widened by the time scale.
constexpr auto kPageLimit = 120s;

using test_support::Child;
using test_support::Output;
using test_support::port_answers;
using test_support::shell_command;
using test_support::slurp;
using test_support::until;

inline std::string quote(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline bool have_tool(const std::string& name) { return shell_command("command -v " + quote(name)).status == 0; }

// The stand-in API: the one already on 8787 (left as it is), or one of our own.
class StandIn {
 public:
  static StandIn& get() {
    static StandIn instance;
    return instance;
  }
  [[nodiscard]] const std::string& problem() const { return problem_; }

 private:
  StandIn() {
    if (port_answers(kStandInPort)) return;
    if (!have_tool("node") || !fs::exists(kDevApi)) {
      problem_ = "no stand-in API on 127.0.0.1:8787 and no node to start one";
      return;
    }
    char tmpl[] = "/tmp/tamrel-e2e-api.XXXXXX";
    dir_ = mkdtemp(tmpl);
    own_ = std::make_unique<Child>(std::vector<std::string>{"node", kDevApi, "--port", std::to_string(kStandInPort)},
                                   std::map<std::string, std::optional<std::string>>{}, dir_ / "out", dir_ / "err");
    if (!until([] { return port_answers(kStandInPort); }, 5s, 25ms))
      problem_ = "the stand-in API did not start: " + own_->err();
  }
  ~StandIn() {
    own_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::unique_ptr<Child> own_;
  fs::path dir_;
  std::string problem_;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      TAMREL_MISSING() << "needs an X display (DISPLAY); scripts/test.sh starts Xvfb";
    for (const char* tool : {"xdotool", "dbus-run-session", "gnome-keyring-daemon", "secret-tool", "gdbus"}) {
      if (!have_tool(tool)) TAMREL_MISSING() << "needs " << tool;
    }
    if (!StandIn::get().problem().empty()) TAMREL_MISSING() << StandIn::get().problem();
    char tmpl[] = "/tmp/tamrel-e2e.XXXXXX";
    work_ = mkdtemp(tmpl);
    fs::create_directories(work_ / "home");
    fs::permissions(work_ / "home", fs::perms::owner_all, fs::perm_options::replace);
    auto unlocked = in_keyring_session({"true"});
    if (unlocked.status != 0) TAMREL_MISSING() << "the keyring could not be unlocked: " << unlocked.text;
  }
  void TearDown() override {
    if (work_.empty()) return;
    // The document portal of a session may still have its folder mounted.
    for (int i = 1; i <= sessions_; ++i) {
      shell_command("fusermount -uz " + quote((work_ / ("run-" + std::to_string(i)) / "doc").string()));
    }
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  // The environment of one session: our home and keyring, a fresh runtime folder.
  std::map<std::string, std::optional<std::string>> session_env() {
    auto run_dir = work_ / ("run-" + std::to_string(++sessions_));
    fs::create_directories(run_dir);
    fs::permissions(run_dir, fs::perms::owner_all, fs::perm_options::replace);
    auto home = (work_ / "home").string();
    return {{"HOME", home},
            {"TAMREL_KEYRING_HOME", home},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_CACHE_HOME", home + "/.cache"},
            {"XDG_RUNTIME_DIR", run_dir.string()},
            {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
            {"GNOME_KEYRING_CONTROL", std::nullopt}};
  }

  // session_env() with what this test adds for the program's runs.
  std::map<std::string, std::optional<std::string>> program_env() {
    auto env = session_env();
    for (const auto& [name, value] : program_env_) env[name] = value;
    return env;
  }

  std::vector<std::string> session_words(const std::vector<std::string>& command) {
    std::vector<std::string> words{"dbus-run-session",
                                   "--",
                                   "bash",
                                   "-c",
                                   "source \"$0\" >/dev/null 2>&1 || { echo 'keyring not unlocked' >&2; exit 3; }; "
                                   "exec \"$@\"",
                                   kKeyringSh};
    words.insert(words.end(), command.begin(), command.end());
    return words;
  }

  // A command inside a keyring session of its own, to the end.
  Output in_keyring_session(const std::vector<std::string>& command) {
    auto n = std::to_string(++outputs_);
    Child child(session_words(command), session_env(), work_ / ("cmd" + n + ".out"), work_ / ("cmd" + n + ".err"));
    int status = child.wait(30s);
    return {status, child.out() + child.err()};
  }

  // The script a program runs for probes/<probe>: it sees the tests' time scale as
  // `timeScale` (its waits widen by it) and, with prelude, starts with prelude.js's helpers.
  fs::path probe_script(const std::string& probe, bool prelude) {
    auto script = work_ / ("probe" + std::to_string(++outputs_) + ".js");
    std::ofstream out(script);
    out << "const timeScale = " << test_support::time_scale() << ";\n";
    if (prelude) out << slurp(fs::path(kProbes) / "prelude.js") << "\n";
    out << slurp(fs::path(kProbes) / probe);
    return script;
  }

  // The program with the compiled-in front end, running a probe once the page is ready.
  std::unique_ptr<Child> start_program(const std::string& data, const std::string& probe, bool prelude = false) {
    auto script = probe_script(probe, prelude);
    auto n = std::to_string(++outputs_);
    // Line-buffered, so that the page's console lines reach the files as they come.
    std::vector<std::string> host{
        "stdbuf",          "-oL",      "-eL",          host_, "--data-dir", (work_ / data).string(),
        "--record-opener", "--script", script.string()};
    return std::make_unique<Child>(session_words(host), program_env(), work_ / ("host" + n + ".out"),
                                   work_ / ("host" + n + ".err"));
  }

  // The JSON of a probe's stage line ("E2E-STAGE name {...}"), once it is printed.
  static std::optional<json> stage(const Child& program, const std::string& name,
                                   std::chrono::milliseconds limit = kPageLimit) {
    auto text = program.after("E2E-STAGE " + name, limit);
    if (!text) return std::nullopt;
    auto value = json::parse(*text, nullptr, false);
    return value.is_discarded() ? json::object() : value;
  }

  // A real click of the pointer at a stage's window point {x, y}.
  static Output click(const std::string& window, const json& at) {
    return xdotool(window, "mousemove --window " + window + " " + std::to_string(at.value("x", 0)) + " " +
                               std::to_string(at.value("y", 0)) + " click 1");
  }

  // A call to the stand-in's API (its test controls, mostly); the answer's body.
  static Output stand_in(const std::string& method, const std::string& path, const std::string& body = "") {
    std::string command = "curl -s -X " + method + " -H 'content-type: application/json' ";
    if (!body.empty()) command += "--data-binary " + quote(body) + " ";
    return shell_command(command + quote("http://127.0.0.1:" + std::to_string(kStandInPort) + path));
  }

  // A window (by default the whole screen) into artifacts/<name>.png; true when a
  // real picture was written.
  static bool screenshot(const std::string& name, const std::string& window = "root") {
    fs::create_directories(kArtifacts);
    auto file = kArtifacts / (name + ".png");
    auto shot = shell_command("import -window " + window + " " + quote(file.string()));
    return shot.status == 0 && fs::exists(file) && fs::file_size(file) > 10000;
  }

  // A screenshot for the record where import is installed; CI has it, so there a
  // missing or blank picture fails the test.
  static void record_screenshot(const std::string& name, const std::string& window = "root") {
    if (!have_tool("import") && !tamrel::test_support::services_required()) return;
    EXPECT_TRUE(screenshot(name, window)) << "no screenshot " << name;
  }

  static std::string window_of(const Child& program) { return program.after("WINDOW", 60s).value_or(""); }

  static Output xdotool(const std::string& window, const std::string& actions) {
    // The focus is put on this window first, so that keys cannot go elsewhere.
    return shell_command("xdotool windowfocus --sync " + window + " " + actions);
  }

  static std::optional<json> result_of(const Child& program, std::chrono::milliseconds limit = kPageLimit) {
    auto text = program.after("RESULT", limit);
    if (!text) return std::nullopt;
    return json::parse(*text, nullptr, false);
  }

  // Quits through the application menu's shortcut; the answer is the exit status.
  static int quit(Child& program, const std::string& window) {
    xdotool(window, "key ctrl+q");
    return program.wait(30s);
  }

  // Types the seeded account into the sign-in form and waits for the signed-in frame.
  void sign_in_through_the_form(Child& program, const std::string& window, const std::string& email = kEmail,
                                const std::string& password = kPassword) {
    ASSERT_TRUE(program.after("E2E-STAGE sign-in-form", kPageLimit)) << program.out() << program.err();
    // One xdotool call per step: "type" takes every word after it as text.
    for (const auto& step : {"type --delay 15 " + quote(email), std::string("key Tab"),
                             "type --delay 15 " + quote(password), std::string("key Return")}) {
      auto typed = xdotool(window, step);
      ASSERT_EQ(typed.status, 0) << step << ": " << typed.text;
    }
  }

  // The account names of the program's keychain items for the session key.
  std::set<std::string> session_items() {
    auto listing = in_keyring_session({"secret-tool", "search", "--all", "service", "app.tamrel.desktop"});
    std::set<std::string> accounts;
    std::istringstream lines(listing.text);
    for (std::string line; std::getline(lines, line);) {
      const std::string tag = "attribute.account = ";
      if (line.starts_with(tag) && line.substr(tag.size()).starts_with(kAuthKey))
        accounts.insert(line.substr(tag.size()));
    }
    return accounts;
  }

  // A program started with landed.js shows the sign-in form, and quits with 0.
  static void expect_signed_out(Child& next) {
    auto landed = result_of(next);
    ASSERT_TRUE(landed) << next.out() << next.err();
    EXPECT_EQ((*landed)["signedIn"], false) << *landed;
    EXPECT_EQ((*landed)["signInForm"], true) << *landed;
    EXPECT_EQ(quit(next, window_of(next)), 0) << next.err();
  }
  // The next start on the data folder "data" is signed out.
  void expect_next_start_signed_out() { expect_signed_out(*start_program("data", "landed.js")); }

  // A signed-in program (data folder "data") for the tests that start from the frame.
  void sign_in_once() {
    auto program = start_program("data", "signin.js");
    auto window = window_of(*program);
    ASSERT_FALSE(window.empty()) << program->err();
    sign_in_through_the_form(*program, window);
    auto r = result_of(*program);
    ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
    ASSERT_EQ(quit(*program, window), 0) << program->err();
  }

  fs::path work_;
  // The program the tests run: the shell's test host, or a host built like it.
  std::string host_ = kHost;
  // Variables set (or removed, nullopt) for every program run, beside the session's.
  std::map<std::string, std::optional<std::string>> program_env_;
  int sessions_ = 0;
  int outputs_ = 0;
};

}  // namespace tamrel::e2e
