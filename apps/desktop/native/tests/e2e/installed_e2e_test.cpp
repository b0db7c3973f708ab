// The shipped program itself, installed as its release package lays it out:
// scripts/release.sh packs the built tamrel-desktop (signed with a key of the
// test's own), the package is unpacked into a prefix of the test's own, and
// <prefix>/bin/tamrel-desktop starts with no arguments, as the desktop starts it.
// Nothing in it can be steered, so the test reads what a user would see: the
// window's size and pixels (paint_watch), the keyring's items, and the requests
// the stand-in received.

#include "harness.hpp"

#include <algorithm>

namespace {

using namespace tamrel::e2e;

const fs::path kReleaseScript = TAMREL_RELEASE_SCRIPT;
const std::string kPaintWatch = TAMREL_PAINT_WATCH;

// The first line of a file; what a single-line command printed.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

class InstalledProgram : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* tool : {"minisign", "node", "tar", "base64"}) {
      if (!have_tool(tool)) TAMREL_MISSING() << "needs " << tool;
    }
    stand_in("POST", "/__test/reset");
    install();
  }

  void TearDown() override {
    if (!work_.empty()) stand_in("POST", "/__test/reset");
    ProgramTest::TearDown();
  }

  // The release package made by the release script, unpacked into <work>/opt/tamrel.
  void install() {
    auto key = work_ / "release-key";
    auto made = shell_command("minisign -G -W -p " + quote(key.string() + ".pub") + " -s " + quote(key.string()));
    ASSERT_EQ(made.status, 0) << made.text;
    auto pubkey = shell_command("base64 -w0 " + quote(key.string() + ".pub"));
    ASSERT_EQ(pubkey.status, 0) << pubkey.text;
    auto release = work_ / "release";
    auto packed = shell_command("bash " + quote(kReleaseScript.string()) + " --key " + quote(key.string()) +
                                " --base-url https://indir.tamrel.app/desktop --pubkey " + quote(pubkey.text) +
                                " --program " + quote(kHost) + " --out " + quote(release.string()));
    ASSERT_EQ(packed.status, 0) << packed.text;
    fs::path package;
    for (const auto& entry : fs::directory_iterator(release)) {
      if (entry.path().string().ends_with(".tar.gz")) package = entry.path();
    }
    ASSERT_FALSE(package.empty()) << packed.text;
    prefix_ = work_ / "opt" / "tamrel";
    fs::create_directories(prefix_);
    auto unpacked = shell_command("tar -xzf " + quote(package.string()) + " -C " + quote(prefix_.string()));
    ASSERT_EQ(unpacked.status, 0) << unpacked.text;
    program_ = prefix_ / "bin" / "tamrel-desktop";
    ASSERT_TRUE(fs::exists(program_)) << "the package holds no bin/tamrel-desktop";
    ASSERT_EQ(slurp(program_), slurp(kHost)) << "the installed program is not the built tamrel-desktop";
  }

  std::unique_ptr<Child> start_installed() {
    auto n = std::to_string(++outputs_);
    return std::make_unique<Child>(session_words({program_.string()}), program_env(),
                                   work_ / ("installed" + n + ".out"), work_ / ("installed" + n + ".err"));
  }

  // The process running the installed program (its path is the test's own).
  std::optional<pid_t> installed_process() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
      const auto name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code unreadable;
      if (fs::read_symlink(entry.path() / "exe", unreadable) == program_) return std::stoi(name);
    }
    return std::nullopt;
  }

  // The program's shown window, once it is there.
  std::string window_of_installed(const Child& program) const {
    for (auto until = std::chrono::steady_clock::now() + tamrel::test_support::scaled(60s);
         std::chrono::steady_clock::now() < until;) {
      if (auto pid = installed_process()) {
        auto found = shell_command("xdotool search --onlyvisible --pid " + std::to_string(*pid));
        auto window = first_line(found.text);
        if (found.status == 0 && !window.empty()) return window;
      }
      std::this_thread::sleep_for(100ms);
    }
    ADD_FAILURE() << "no window of the installed program: " << program.err();
    return "";
  }

  // Waits until the page below the menu bar shows more than a loading line and has
  // stayed the same for a second: the "PAINTED …" line, whose picture also goes to
  // artifacts/<shot>.png.
  // A loaded machine can take well over a minute to start WebKit's processes.
  std::string settled(const std::string& window, const std::string& shot) {
    auto watched =
        shell_command(quote(kPaintWatch) + " --timeout 150000 --ignore-top 40 --min-content 20000 --window " + window);
    EXPECT_EQ(watched.status, 0) << watched.text;
    EXPECT_TRUE(screenshot(shot, window)) << "no screenshot " << shot;
    return watched.text;
  }

  // The requests the stand-in received since the last reset.
  static json requests() {
    auto log = json::parse(stand_in("GET", "/__test/requests").text, nullptr, false);
    return log.is_object() ? log.value("requests", json::array()) : json::array();
  }

  static bool password_grant(const json& r) {
    return r["path"] == "/auth/v1/token" && r.value("query", "").find("grant_type=password") != std::string::npos;
  }

  // An authorised call to the API (not the auth service), waiting up to limit.
  static bool authorised_call(std::chrono::milliseconds limit) {
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
      for (const auto& r : requests()) {
        if (r["family"] == "api" && r["authorized"] == true) return true;
      }
      std::this_thread::sleep_for(200ms);
    }
    return false;
  }

  fs::path prefix_, program_;
};

TEST_F(InstalledProgram, OpensItsWindowSignsInThroughTheKeyringAndQuitsCleanly) {
  auto program = start_installed();
  auto window = window_of_installed(*program);
  ASSERT_FALSE(window.empty());

  auto geometry = shell_command("xdotool getwindowgeometry " + window);
  EXPECT_NE(geometry.text.find("Geometry: 1280x800"), std::string::npos) << geometry.text;
  auto painted = settled(window, "installed-sign-in");
  EXPECT_NE(painted.find("width=1280 height=800"), std::string::npos) << painted;

  // The sign-in form has the focus in its e-mail field once it is on screen.
  for (const auto& step : {"type --delay 15 " + quote(kEmail), std::string("key Tab"),
                           "type --delay 15 " + quote(kPassword), std::string("key Return")}) {
    auto typed = xdotool(window, step);
    ASSERT_EQ(typed.status, 0) << step << ": " << typed.text;
  }
  ASSERT_TRUE(authorised_call(30s)) << "no signed-in call reached the stand-in: " << requests().dump()
                                    << program->err();
  auto grants = requests();
  auto signed_in = std::count_if(grants.begin(), grants.end(), [](const json& r) {
    return password_grant(r) && r["body"].is_object() && r["body"].value("email", "") == kEmail;
  });
  EXPECT_EQ(signed_in, 1) << grants.dump();
  // The keyring daemon writes its file a little after the item changes.
  bool stored = false;
  for (int i = 0; i < 20 && !stored; ++i) {
    stored = session_items().contains(kAuthKey);
    if (!stored) std::this_thread::sleep_for(500ms);
  }
  EXPECT_TRUE(stored) << "no session in the keyring";
  settled(window, "installed-signed-in");
  EXPECT_EQ(quit(*program, window), 0) << program->err();

  // The next start reads the session back from the keyring: it calls the API as the
  // user without asking for the password again.
  stand_in("DELETE", "/__test/requests");
  auto again = start_installed();
  auto next_window = window_of_installed(*again);
  ASSERT_FALSE(next_window.empty());
  // Signed in once the stand-in sees the user's call; only then is the picture the signed-in frame.
  EXPECT_TRUE(authorised_call(150s)) << requests().dump() << again->err();
  settled(next_window, "installed-signed-in-again");
  auto later = requests();
  EXPECT_EQ(std::count_if(later.begin(), later.end(), password_grant), 0) << later.dump();
  EXPECT_EQ(quit(*again, next_window), 0) << again->err();
}

}  // namespace
