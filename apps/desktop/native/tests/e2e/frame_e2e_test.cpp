// The app frame end to end in the real program: the shell (the same library that
// tamrel-desktop runs, through its test host) shows the compiled-in front end,
// which talks to the stand-in API on 127.0.0.1:8787. Keys and clicks come from
// xdotool into the real window; page probes only read and report.
//
// Each program run gets a D-Bus session of its own whose Secret Service unlocks a
// keyring kept in the test's home, so a second run finds what the first stored,
// the way a restart of the computer's session would. Needs DISPLAY, xdotool,
// dbus-run-session, gnome-keyring-daemon, secret-tool and the stand-in (started
// here when nothing answers on 8787).

#include "../support/spawn_with_output.hpp"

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

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

const std::string kHost = TAMREL_TEST_HOST;
const std::string kProbes = TAMREL_E2E_PROBES;
const std::string kKeyringSh = TAMREL_KEYRING_SH;
const std::string kDevApi = TAMREL_DEV_API_SERVER;
const fs::path kArtifacts = TAMREL_ARTIFACTS;
constexpr int kStandInPort = 8787;  // the compiled-in front end's API and auth address
const std::string kAuthKey = "sb-tamrel-auth-token";
const std::string kEmail = "demo@tamrel.test";
const std::string kPassword = "tamrel-demo-1";

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string quote(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Output {
  int status;
  std::string text;
};

Output shell_command(const std::string& command) {
  Output out{-1, {}};
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.text.append(buffer, n);
    int raw = pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  return out;
}

bool have_tool(const std::string& name) { return shell_command("command -v " + quote(name)).status == 0; }

bool port_answers(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// A child in a process group of its own (so a timeout ends its whole tree), with
// stdout and stderr in files.
class Child {
 public:
  Child(const std::vector<std::string>& words, const std::map<std::string, std::optional<std::string>>& env_changes,
        const fs::path& out, const fs::path& err)
      : out_(out), err_(err) {
    pid_ = tamrel::test_support::spawn_with_output({words, out_, err_, false, true, env_changes});
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }

  // The exit status, or -1 when it did not end in time (it is then ended).
  int wait(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (status_ < 0 && pid_ > 0) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        wait_for_helpers(until);
        break;
      }
      if (std::chrono::steady_clock::now() > until) {
        stop();
        return -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    return status_;
  }

  // WebKit's helper processes outlive the program by a second or so, and its
  // network process writes local storage as it goes: a next run on the same data
  // starts only once the whole process group has gone.
  void wait_for_helpers(std::chrono::steady_clock::time_point until) const {
    while (kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  }

  void stop() {
    if (pid_ > 0 && status_ < 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  // The rest of the first output line that contains marker, waiting at most limit.
  // Both streams are read: WebKit writes the page's console lines to either.
  std::optional<std::string> after(const std::string& marker, std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::istringstream lines(slurp(out_) + "\n" + slurp(err_));
      for (std::string line; std::getline(lines, line);) {
        auto at = line.find(marker);
        if (at != std::string::npos) {
          auto rest = line.substr(at + marker.size());
          return rest.starts_with(" ") ? rest.substr(1) : rest;
        }
      }
      if (std::chrono::steady_clock::now() > until) return std::nullopt;
      std::this_thread::sleep_for(50ms);
    }
  }

  [[nodiscard]] std::vector<std::string> lines_starting(const std::string& tag) const {
    std::vector<std::string> found;
    std::istringstream lines(slurp(out_));
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(tag)) found.push_back(line.substr(tag.size()));
    }
    return found;
  }
  [[nodiscard]] std::string out() const { return slurp(out_); }
  [[nodiscard]] std::string err() const { return slurp(err_); }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
  int status_ = -1;
};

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
    for (int i = 0; i < 200 && !port_answers(kStandInPort); ++i) std::this_thread::sleep_for(25ms);
    if (!port_answers(kStandInPort)) problem_ = "the stand-in API did not start: " + own_->err();
  }
  ~StandIn() {
    own_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::unique_ptr<Child> own_;
  fs::path dir_;
  std::string problem_;
};

class FrameEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (DISPLAY); scripts/test.sh starts Xvfb";
    for (const char* tool : {"xdotool", "dbus-run-session", "gnome-keyring-daemon", "secret-tool", "gdbus"}) {
      if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
    }
    if (!StandIn::get().problem().empty()) GTEST_SKIP() << StandIn::get().problem();
    char tmpl[] = "/tmp/tamrel-e2e.XXXXXX";
    work_ = mkdtemp(tmpl);
    fs::create_directories(work_ / "home");
    fs::permissions(work_ / "home", fs::perms::owner_all, fs::perm_options::replace);
    auto unlocked = in_keyring_session({"true"});
    if (unlocked.status != 0) GTEST_SKIP() << "the keyring could not be unlocked: " << unlocked.text;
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

  std::vector<std::string> session_words(const std::vector<std::string>& command) {
    std::vector<std::string> words{"dbus-run-session", "--", "bash", "-c",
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

  // The program with the compiled-in front end, running a probe once the page is ready.
  std::unique_ptr<Child> start_program(const std::string& data, const std::string& probe) {
    auto n = std::to_string(++outputs_);
    // Line-buffered, so that the page's console lines reach the files as they come.
    std::vector<std::string> host{"stdbuf", "-oL", "-eL", kHost, "--data-dir", (work_ / data).string(), "--record-opener",
                                  "--script", kProbes + "/" + probe};
    return std::make_unique<Child>(session_words(host), session_env(), work_ / ("host" + n + ".out"),
                                   work_ / ("host" + n + ".err"));
  }

  static std::string window_of(const Child& program) { return program.after("WINDOW", 30s).value_or(""); }

  static Output xdotool(const std::string& window, const std::string& actions) {
    // The focus is put on this window first, so that keys cannot go elsewhere.
    return shell_command("xdotool windowfocus --sync " + window + " " + actions);
  }

  static std::optional<json> result_of(const Child& program, std::chrono::milliseconds limit = 40s) {
    auto text = program.after("RESULT", limit);
    if (!text) return std::nullopt;
    return json::parse(*text, nullptr, false);
  }

  // Quits through the application menu's shortcut; the answer is the exit status.
  static int quit(Child& program, const std::string& window) {
    xdotool(window, "key ctrl+q");
    return program.wait(20s);
  }

  // Types the seeded account into the sign-in form and waits for the signed-in frame.
  void sign_in_through_the_form(Child& program, const std::string& window, const std::string& email = kEmail,
                                const std::string& password = kPassword) {
    ASSERT_TRUE(program.after("E2E-STAGE sign-in-form", 30s)) << program.out() << program.err();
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
      if (line.starts_with(tag) && line.substr(tag.size()).starts_with(kAuthKey)) accounts.insert(line.substr(tag.size()));
    }
    return accounts;
  }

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
  int sessions_ = 0;
  int outputs_ = 0;
};

TEST_F(FrameEndToEnd, SignInThroughTheFormSurvivesARestartFromTheKeyringAlone) {
  auto first = start_program("data", "signin.js");
  auto window = window_of(*first);
  ASSERT_FALSE(window.empty()) << first->err();
  sign_in_through_the_form(*first, window);
  auto signed_in = result_of(*first);
  ASSERT_TRUE(signed_in) << first->out() << first->err();
  EXPECT_EQ((*signed_in)["signedIn"], true) << *signed_in;
  EXPECT_EQ((*signed_in)["email"], kEmail);
  for (const auto& key : (*signed_in)["localStorageKeys"]) {
    EXPECT_EQ(key.get<std::string>().find("auth-token"), std::string::npos) << "session in local storage: " << key;
  }
  EXPECT_EQ(quit(*first, window), 0) << first->err();

  // The session lies in the keyring as a head and its pieces.
  auto items = session_items();
  EXPECT_TRUE(items.contains(kAuthKey)) << "no head item";
  EXPECT_TRUE(items.contains(kAuthKey + "#0")) << "no first piece";

  // The same keyring, website data that never saw a sign-in: still signed in.
  auto second = start_program("fresh-data", "landed.js");
  auto landed = result_of(*second);
  ASSERT_TRUE(landed) << second->out() << second->err();
  EXPECT_EQ((*landed)["signedIn"], true) << *landed;
  EXPECT_EQ((*landed)["email"], kEmail);
  EXPECT_EQ(quit(*second, window_of(*second)), 0) << second->err();

  // And the first run's website data without the keyring's items: signed out.
  auto cleared = in_keyring_session({"secret-tool", "clear", "service", "app.tamrel.desktop", "account", kAuthKey});
  ASSERT_EQ(cleared.status, 0) << cleared.text;
  auto third = start_program("data", "landed.js");
  auto without = result_of(*third);
  ASSERT_TRUE(without) << third->out() << third->err();
  EXPECT_EQ((*without)["signedIn"], false) << *without;
  EXPECT_EQ((*without)["signInForm"], true) << *without;
  EXPECT_EQ(quit(*third, window_of(*third)), 0) << third->err();
}

TEST_F(FrameEndToEnd, ZoomChosenInTheSidebarZoomsTheWebviewAndIsKept) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "zoom.js");
  auto window = window_of(*program);
  ASSERT_TRUE(program->after("E2E-STAGE zoom-chosen", 30s)) << program->out() << program->err();
  ASSERT_EQ(xdotool(window, "key ctrl+minus").status, 0);
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  const auto& chosen = (*r)["chosen"];
  const auto& keyed = (*r)["keyed"];
  const double window_width = 1280;
  // The CSS viewport is the window's width divided by the webview's zoom.
  EXPECT_NEAR(chosen["width"].get<double>() * 1.5, window_width, 2) << *r;
  EXPECT_EQ(chosen["stored"], "1.5") << *r;
  EXPECT_NE((*r)["start"]["width"], chosen["width"]) << *r;
  // Ctrl+minus in the window takes the next smaller step.
  EXPECT_EQ(keyed["stored"], "1.35") << *r;
  EXPECT_NEAR(keyed["width"].get<double>() * 1.35, window_width, 2) << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();

  // The stored step is applied again once the frame shows after a restart.
  auto again = start_program("data", "zoom_after_restart.js");
  auto after = result_of(*again);
  ASSERT_TRUE(after && (*after)["signedIn"] == true) << again->out() << again->err();
  EXPECT_EQ((*after)["stored"], "1.35");
  EXPECT_NEAR((*after)["width"].get<double>() * 1.35, window_width, 2) << *after;
  EXPECT_EQ(quit(*again, window_of(*again)), 0) << again->err();
}

TEST_F(FrameEndToEnd, OutsideLinksReachTheOpenerAndTelLinksDoNot) {
  auto program = start_program("data", "links.js");
  auto window = window_of(*program);
  auto rects_text = program->after("E2E-STAGE links", 30s);
  ASSERT_TRUE(rects_text) << program->out() << program->err();
  auto rects = json::parse(*rects_text, nullptr, false);
  ASSERT_TRUE(rects.is_object()) << *rects_text;
  for (const char* name : {"whatsapp", "tracking", "tel"}) {
    auto x = std::to_string(rects[name]["x"].get<int>());
    auto y = std::to_string(rects[name]["y"].get<int>());
    auto clicked = xdotool(window, "mousemove --window " + window + " " + x + " " + y + " click 1");
    ASSERT_EQ(clicked.status, 0) << clicked.text;
    std::this_thread::sleep_for(150ms);
  }
  auto r = result_of(*program);
  ASSERT_TRUE(r) << program->out() << program->err();
  EXPECT_EQ((*r)["clicks"].size(), 3U) << *r;
  for (const auto& click : (*r)["clicks"]) EXPECT_EQ(click["trusted"], true) << *r;
  EXPECT_EQ((*r)["afterClicks"], (*r)["start"]) << "a click navigated the page";
  EXPECT_EQ((*r)["end"].get<std::string>().find("tel:"), std::string::npos) << *r;
  EXPECT_EQ((*r)["privacyFound"], true);
  EXPECT_EQ((*r)["direct"]["whatsapp"], "ok");
  EXPECT_EQ((*r)["direct"]["tel"], "error: Not allowed to open url tel:+905551112233") << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();

  const std::string whatsapp = "https://wa.me/905551112233?text=Cihaz%C4%B1n%C4%B1z%20haz%C4%B1r.%20Takip%3A%20TR-1042";
  EXPECT_EQ(program->lines_starting("OPEN "),
            (std::vector<std::string>{whatsapp, "https://takip.tamrel.app/r/7f1c2e9a", "https://tamrel.app/gizlilik/",
                                      whatsapp}))
      << program->out();
}

TEST_F(FrameEndToEnd, SignedInFrameInLightAndDark) {
  if (!have_tool("import")) GTEST_SKIP() << "needs import (imagemagick) for screenshots";
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  fs::create_directories(kArtifacts);
  auto program = start_program("data", "scheme.js");
  auto window = window_of(*program);
  for (const std::string scheme : {"light", "dark"}) {
    ASSERT_TRUE(program->after("E2E-STAGE scheme-" + scheme, 30s)) << program->out() << program->err();
    auto file = kArtifacts / ("frame-" + scheme + ".png");
    auto shot = shell_command("import -window root " + quote(file.string()));
    EXPECT_EQ(shot.status, 0) << shot.text;
    EXPECT_GT(fs::exists(file) ? fs::file_size(file) : 0, 10000U) << file;
    ASSERT_EQ(xdotool(window, "key F8").status, 0);
  }
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_NE((*r)["backgrounds"]["light"], (*r)["backgrounds"]["dark"]) << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

TEST_F(FrameEndToEnd, ALabelScannedOnTheStockScreenOpensItsDevice) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "stock_scan.js");
  auto window = window_of(*program);
  ASSERT_TRUE(program->after("E2E-STAGE stock-ready", 40s)) << program->out() << program->err();
  // A scanner types the label's text quickly and ends with Return, wherever the focus is.
  for (const auto& step : {"type --delay 8 " + quote("IMEI:351475149000068 SN:R5CT20ABCDE"), std::string("key Return")}) {
    auto typed = xdotool(window, step);
    ASSERT_EQ(typed.status, 0) << step << ": " << typed.text;
  }
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_EQ((*r)["path"], "/stock/devices/17e50000-0000-4000-8000-000000000005") << *r;
  EXPECT_NE((*r)["heading"].get<std::string>().find("Samsung Galaxy S22 Ultra"), std::string::npos) << *r;
  EXPECT_EQ((*r)["search"], "") << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

TEST_F(FrameEndToEnd, ThisComputerShowsTheProgramsVersionAndOpensThePrintSettings) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto package = json::parse(slurp(fs::path(kDevApi).parent_path().parent_path().parent_path() / "apps/desktop/package.json"));
  auto program = start_program("data", "settings_computer.js");
  auto window = window_of(*program);
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_EQ((*r)["version"], "Tamrel " + package["version"].get<std::string>()) << *r;
  EXPECT_EQ((*r)["dialogTitle"], "Yazıcı ayarları (bu bilgisayar)") << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

TEST_F(FrameEndToEnd, DeletingTheAccountRemovesTheSessionFromTheKeyring) {
  // The seed keeps this account for deletion; the stand-in gets it back on a reset.
  const std::string email = "deniz@tamrel.test";
  auto first = start_program("data", "signin.js");
  auto window = window_of(*first);
  ASSERT_FALSE(window.empty()) << first->err();
  sign_in_through_the_form(*first, window, email, "tamrel-leave-1");
  auto signed_in = result_of(*first);
  ASSERT_TRUE(signed_in && (*signed_in)["signedIn"] == true) << first->out() << first->err();
  EXPECT_EQ(quit(*first, window), 0) << first->err();
  ASSERT_TRUE(session_items().contains(kAuthKey)) << "no session stored";

  auto deleting = start_program("data", "delete_account.js");
  auto deleted = result_of(*deleting);
  shell_command("curl -s -X POST http://127.0.0.1:8787/__test/reset");
  ASSERT_TRUE(deleted) << deleting->out() << deleting->err();
  EXPECT_EQ((*deleted)["deletedEmail"], email) << *deleted;
  EXPECT_EQ((*deleted)["signInForm"], true) << *deleted;
  EXPECT_EQ((*deleted)["signedIn"], false) << *deleted;
  EXPECT_EQ(quit(*deleting, window_of(*deleting)), 0) << deleting->err();
  EXPECT_EQ(session_items(), std::set<std::string>{}) << "session items left in the keyring";

  auto next = start_program("data", "landed.js");
  auto landed = result_of(*next);
  ASSERT_TRUE(landed) << next->out() << next->err();
  EXPECT_EQ((*landed)["signedIn"], false) << *landed;
  EXPECT_EQ((*landed)["signInForm"], true) << *landed;
  EXPECT_EQ(quit(*next, window_of(*next)), 0) << next->err();
}

TEST_F(FrameEndToEnd, CopyPutsTheExactShareTextOnTheXClipboard) {
  if (!have_tool("xclip")) GTEST_SKIP() << "needs xclip to read the clipboard";
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  shell_command("printf before | xclip -selection clipboard >/dev/null");
  auto program = start_program("data", "settings_copy.js");
  auto window = window_of(*program);
  auto stage = program->after("E2E-STAGE copy", 40s);
  ASSERT_TRUE(stage) << program->out() << program->err();
  ASSERT_EQ(json::parse(*stage, nullptr, false)["focused"], true) << *stage;
  // A real key press on the focused button, as a user would give it.
  auto pressed = xdotool(window, "key Return");
  ASSERT_EQ(pressed.status, 0) << pressed.text;
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  auto expected = "Tekno GSM sizi Tamrel'e davet ediyor. Uygulamayı açıp \"Davet kodum var\" deyin ve bu kodu girin: " +
                  (*r)["code"].get<std::string>();
  auto clipboard = shell_command("xclip -o -selection clipboard");
  // The button may claim the copy only when the text really is on the clipboard.
  EXPECT_EQ((*r)["claimed"].get<bool>(), clipboard.text == expected) << *r << " clipboard: " << clipboard.text;
  EXPECT_EQ(clipboard.text, expected) << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

TEST_F(FrameEndToEnd, AUsLayoutScannerOnATurkishKeyboardOpensTheScannedTicket) {
  if (!have_tool("setxkbmap")) GTEST_SKIP() << "needs setxkbmap";
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "repairs_scan.js");
  auto window = window_of(*program);
  auto ready = program->after("E2E-STAGE repairs-ready", 40s);
  ASSERT_TRUE(ready) << program->out() << program->err();
  const std::string id = ready->substr(0, 36);
  // The computer's layout is Turkish; the scanner believes it is a US keyboard, so its
  // ":" arrives as the key that reads "Ş" here and its "-" as the one that reads "*".
  ASSERT_EQ(shell_command("setxkbmap tr").status, 0);
  std::string turkish = "TAMRELŞRŞ" + id;
  for (auto& c : turkish) if (c == '-') c = '*';
  auto typed = xdotool(window, "type --delay 8 " + quote(turkish));
  auto entered = xdotool(window, "key Return");
  bool opened = program->after("E2E-STAGE ticket-open", 30s).has_value();
  auto created = xdotool(window, "key ctrl+n");
  shell_command("setxkbmap us");
  ASSERT_EQ(typed.status, 0) << typed.text;
  ASSERT_EQ(entered.status, 0) << entered.text;
  ASSERT_EQ(created.status, 0) << created.text;
  ASSERT_TRUE(opened) << program->out() << program->err();
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_EQ((*r)["path"], "/repairs/" + id) << *r;
  EXPECT_NE((*r)["heading"].get<std::string>().find((*r)["ticket"].get<std::string>()), std::string::npos) << *r;
  EXPECT_EQ((*r)["search"], "") << *r;
  EXPECT_EQ((*r)["newPath"], "/repairs/new") << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

TEST_F(FrameEndToEnd, TheCustomerMessageAndTheTrackingLinkReachTheOpener) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "repair_links.js");
  auto window = window_of(*program);
  for (const char* stage : {"E2E-STAGE notify", "E2E-STAGE tracking"}) {
    auto at_text = program->after(stage, 60s);
    ASSERT_TRUE(at_text) << stage << program->out() << program->err();
    auto at = json::parse(*at_text, nullptr, false);
    ASSERT_TRUE(at.is_object()) << *at_text;
    auto clicked = xdotool(window, "mousemove --window " + window + " " + std::to_string(at["x"].get<int>()) + " " +
                                       std::to_string(at["y"].get<int>()) + " click 1");
    ASSERT_EQ(clicked.status, 0) << clicked.text;
  }
  auto r = result_of(*program, 60s);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  ASSERT_TRUE(r->contains("link")) << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();
  auto opened = program->lines_starting("OPEN ");
  ASSERT_EQ(opened.size(), 2U) << program->out();
  // The message names the ticket and carries the tracking link, all as one URL component.
  EXPECT_TRUE(opened[0].starts_with("https://wa.me/90")) << opened[0];
  EXPECT_NE(opened[0].find("?text=Merhaba%20"), std::string::npos) << opened[0];
  EXPECT_EQ(opened[0].find(' '), std::string::npos) << opened[0];
  EXPECT_EQ(opened[1], (*r)["link"].get<std::string>());
}

TEST_F(FrameEndToEnd, TheRevealedLockCodeIsCopiedToTheRealClipboard) {
  if (!have_tool("xclip")) GTEST_SKIP() << "needs xclip";
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "repair_lock.js");
  auto window = window_of(*program);
  auto at_text = program->after("E2E-STAGE lock", 60s);
  ASSERT_TRUE(at_text) << program->out() << program->err();
  auto at = json::parse(*at_text, nullptr, false);
  ASSERT_TRUE(at.is_object()) << *at_text;
  auto clicked = xdotool(window, "mousemove --window " + window + " " + std::to_string(at["x"].get<int>()) + " " +
                                     std::to_string(at["y"].get<int>()) + " click 1");
  ASSERT_EQ(clicked.status, 0) << clicked.text;
  auto r = result_of(*program, 60s);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  ASSERT_TRUE(r->contains("value")) << *r;
  EXPECT_EQ((*r)["copied"], true) << *r;
  // Read while the program still owns the selection.
  auto clipboard = shell_command("xclip -o -selection clipboard");
  EXPECT_EQ(clipboard.text, (*r)["value"].get<std::string>());
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

}  // namespace
