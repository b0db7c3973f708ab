// The real shell under X: the test host (the same library tamrel-desktop runs)
// opens its window, serves pages, answers bridge calls and ends as it should.
// Needs DISPLAY (scripts/test.sh starts Xvfb and a D-Bus session).

#include "../support/child.hpp"

#include "../support/needs.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Paths fixed at build time: the test host binary, the page folder, and the probes folder beside
// it.
const std::string kHost = TAMREL_TEST_HOST;
const std::string kPages = TAMREL_SHELL_PAGES;
const std::string kProbes = std::string(TAMREL_SHELL_PAGES) + "/../probes";

using tamrel::test_support::Child;
using tamrel::test_support::slurp;

// One run of the test host with its output in the work folder.
class HostRun : public Child {
 public:
  // Runs the test host with args, sending stdout and stderr to files in work. When with_display is
  // false, DISPLAY is given no value in the child's environment. The child stays in the test's
  // process group.
  HostRun(const fs::path& work, const std::vector<std::string>& args, bool with_display = true, Env env = {})
      : Child(words(args), with_display ? env : without_display(env), work / "out", work / "err",
              /*own_group=*/false) {}

  // These wrappers give Child's wait, line and after a 30-second default.
  int wait(std::chrono::milliseconds limit = 30s) { return Child::wait(limit); }
  [[nodiscard]] std::optional<std::string> line(const std::string& tag, std::chrono::milliseconds limit = 30s) const {
    return Child::line(tag, limit);
  }
  [[nodiscard]] std::optional<std::string> after(const std::string& marker,
                                                 std::chrono::milliseconds limit = 30s) const {
    return Child::after(marker, limit);
  }

 private:
  static std::vector<std::string> words(const std::vector<std::string>& args) {
    // The host binary is the first word, followed by the test's arguments.
    std::vector<std::string> all{kHost};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  static Env without_display(Env env) {
    // DISPLAY is set to no value, so the host has no X display to open.
    env["DISPLAY"] = std::nullopt;
    return env;
  }
};

std::string command_output(const std::string& command) { return tamrel::test_support::stdout_of(command).text; }

class ShellUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test here needs X, so without DISPLAY each one stops in SetUp.
    if (std::getenv("DISPLAY") == nullptr)
      TAMREL_MISSING() << "needs an X display (DISPLAY); scripts/test.sh starts Xvfb";
    char tmpl[] = "/tmp/tamrel-shell-test.XXXXXX";
    // Each test gets its own temporary folder, removed in TearDown. mkdtemp rewrites the XXXXXX in
    // place, which is why the template is a writable array.
    work_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    if (!work_.empty()) fs::remove_all(work_);
  }
  std::vector<std::string> page_args(const std::string& probe = "") {
    // The data folder sits inside the work folder, so stored state never passes from one test to
    // another.
    std::vector<std::string> args{"--data-dir", (work_ / "data").string(), "--page-dir", kPages, "--record-opener"};
    if (!probe.empty()) {
      // With a probe the host runs that script and then quits, so wait returns its exit code.
      args.insert(args.end(), {"--script", kProbes + "/" + probe, "--quit"});
    }
    return args;
  }
  fs::path work_;
};

TEST_F(ShellUnderX, PageSeesTheShellAndTheBridgeAnswersEveryCall) {
  HostRun host(work_, page_args("bridge.js"));
  ASSERT_EQ(host.wait(), 0) << host.err();
  // The host has already exited, so 0 ms reads only what is already in the output.
  auto result = host.line("RESULT", 0ms);
  ASSERT_TRUE(result) << host.out() << host.err();
  auto r = nlohmann::json::parse(*result);

  EXPECT_EQ(r["isShell"], true);
  EXPECT_EQ(r["moduleRan"], true);
  EXPECT_EQ(r["inlineScriptRan"], false) << "the page's policy header was not applied";
  EXPECT_EQ(r["labels"], (nlohmann::json{"main", "main"}));
  EXPECT_TRUE(r["computerName"]["value"].is_string()) << r["computerName"];
  EXPECT_EQ(r["version"]["value"], "0.1.2");
  // process exit is refused for the main window.
  EXPECT_EQ(r["exit"]["error"], "plugin:process|exit not allowed for this window");
  EXPECT_EQ(r["wrongCase"]["error"], "Command Computer_name not found");
  EXPECT_EQ(r["missingArg"]["error"],
            "invalid args `value` for command `secure_set`: command secure_set missing required key value");
  EXPECT_EQ(r["updater"].contains("error"), true);
  EXPECT_EQ(r["outOfScope"]["error"], "Not allowed to open url https://elsewhere.example/");
  // The 64-level nesting limit also holds on the real message path.
  EXPECT_EQ(r["deep"]["error"], "malformed bridge message: nested deeper than 64 levels") << r["deep"];
  EXPECT_EQ(r["concurrent"], true);
  EXPECT_EQ(r["stillShell"], true);
  EXPECT_EQ(r["handlerHidden"], true);
  EXPECT_EQ(r["topRawAnswer"], (nlohmann::json{{"ok", true}, {"value", "Tamrel"}})) << "the raw call path is broken";
  // Frames get no bridge object, and their raw calls get no answer: null in both slots.
  EXPECT_EQ(r["frameHasBridge"], (nlohmann::json{false, false}));
  EXPECT_EQ(r["frameRawAnswers"], (nlohmann::json{nullptr, nullptr})) << "a frame's call reached the program";
  EXPECT_EQ(r["callbacks"], nlohmann::json::parse(R"([["once",1],["again",3],["again",4]])"));
  EXPECT_EQ(r["stayed"], true);

  // Exactly the two qualifying links reached the opener.
  std::vector<std::string> opened;
  std::istringstream lines(host.out());
  // Lines that begin OPEN are the opener calls the host recorded. Only the two links in scope may
  // appear, in this order.
  for (std::string l; std::getline(lines, l);) {
    if (l.starts_with("OPEN ")) opened.push_back(l.substr(5));
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://tamrel.app/gizlilik/", "https://takip.tamrel.app/abc"}));
}

// Every file under folder whose name is one of names.
std::vector<fs::path> files_named(const fs::path& folder, const std::set<std::string>& names) {
  std::vector<fs::path> found;
  // The walk uses an error_code, so an unreadable or vanished folder ends it instead of throwing.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (names.contains(it->path().filename().string())) found.push_back(it->path());
  }
  return found;
}

TEST_F(ShellUnderX, RightClickOffersOnlyEditingAndNoDownloadReachesTheDisk) {
  fs::create_directories(work_ / "home/Downloads");
  auto args = page_args();
  // The menu probe reports element positions, and --download asks WebKit to fetch a local file
  // that must never be written.
  args.insert(args.end(), {"--script", kProbes + "/menu.js", "--quit", "--download", "file:///etc/passwd"});
  // HOME points into the work folder and XDG_DOWNLOAD_DIR is given no value, so a download written
  // to the user's Downloads would land under work, where the search below would find it.
  HostRun host(work_, args, true, {{"HOME", (work_ / "home").string()}, {"XDG_DOWNLOAD_DIR", std::nullopt}});
  auto window = host.line("WINDOW");
  auto rects_text = host.after("STAGE menu ");
  ASSERT_TRUE(window && rects_text) << host.out() << host.err();
  // With exceptions off, bad JSON parses to a discarded value, so the assertion reports the text
  // instead of throwing.
  auto rects = nlohmann::json::parse(*rects_text, nullptr, false);
  ASSERT_TRUE(rects.is_object()) << *rects_text;
  // Right-clicks each element at its reported point on the focused window, then presses Escape.
  // The pauses give the menu time to appear and close.
  for (const char* id : {"m-text", "m-link", "m-image", "m-plain", "m-field"}) {
    auto at = std::to_string(rects[id]["x"].get<int>()) + " " + std::to_string(rects[id]["y"].get<int>());
    command_output("xdotool windowfocus --sync " + *window + " mousemove --window " + *window + " " + at +
                   " click 3 2>&1");
    std::this_thread::sleep_for(400ms);
    command_output("xdotool key Escape 2>&1");
    std::this_thread::sleep_for(200ms);
  }
  // F9 goes to the window after the last click; the host is then expected to exit with 0.
  command_output("xdotool windowfocus --sync " + *window + " key F9 2>&1");
  ASSERT_EQ(host.wait(), 0) << host.err();
  // value_or("{}") keeps parsing from throwing when no RESULT line was written, so the checks
  // below report the problem instead.
  auto r = nlohmann::json::parse(host.line("RESULT", 0ms).value_or("{}"));
  EXPECT_EQ(r["contextmenus"], (nlohmann::json{"m-text", "m-link", "m-image", "m-plain", "m-field"}))
      << "not every right-click reached the page: " << r;

  // Menus were shown on the selection (copy) and in the field (editing) only; the
  // link, the image and the plain page got none.
  std::vector<std::string> menus;
  std::istringstream lines(host.out());
  for (std::string l; std::getline(lines, l);) {
    // A bare MENU line is kept as an empty entry.
    if (l.starts_with("MENU")) menus.push_back(l.size() > 5 ? l.substr(5) : "");
  }
  EXPECT_EQ(menus, (std::vector<std::string>{"copy", "cut,copy,paste,select-all"})) << host.out();

  // WebKit was asked for two downloads (the page's own and the context menu's way),
  // and neither left anything on the disk.
  EXPECT_NE(host.out().find("DOWNLOAD-STARTED file:///etc/passwd"), std::string::npos) << host.out();
  EXPECT_EQ(host.out().find("DOWNLOAD-FINISHED /"), std::string::npos) << host.out();
  // Searches the whole work folder, including the data folder, for any file with these names.
  EXPECT_EQ(files_named(work_, {"passwd", "kayit.js", "probe.js"}), std::vector<fs::path>{});
  EXPECT_EQ(r["href"], "shell://localhost/index.html");
}

// The bytes the save probe posts: 3 MiB and 7 bytes of a pattern that shows any
// byte out of place.
std::string posted_bytes(std::size_t size = (std::size_t{3} << 20) + 7) {
  // Each byte is (i*7 + i/4096) mod 256, so each 4096-byte block is shifted by one from the block
  // before. Byte 0 is 0, byte 1 is 7 and byte 4096 is 1. A moved or repeated block shows up as a
  // mismatch.
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + (i >> 12)) & 255);
  return bytes;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  // Only the folder's direct entries, by name.
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST_F(ShellUnderX, AFilePostedToTheSaveRouteLandsInDownloadsAndRefusalsLeaveNothing) {
  const fs::path downloads = work_ / "home/Downloads";
  // HOME points into the work folder and XDG_CONFIG_HOME is given no value; saves are expected
  // under work/home/Downloads.
  HostRun host(work_, page_args("save.js"), true,
               {{"HOME", (work_ / "home").string()}, {"XDG_CONFIG_HOME", std::nullopt}});
  // Several megabytes are saved more than once, so the wait is 60 s.
  ASSERT_EQ(host.wait(60s), 0) << host.err();
  auto result = host.line("RESULT", 0ms);
  ASSERT_TRUE(result) << host.out() << host.err();
  auto r = nlohmann::json::parse(*result);
  auto saved = [&](const std::string& name) {
    return nlohmann::json{{"ok", true}, {"value", (downloads / name).string()}};
  };
  auto refused = [](const std::string& text) { return nlohmann::json{{"ok", false}, {"error", text}}; };

  EXPECT_EQ(r["array"], saved("dışa aktarım.xlsx"));
  EXPECT_EQ(r["empty"], saved("bos.txt"));
  EXPECT_TRUE(slurp(downloads / "dışa aktarım.xlsx") == posted_bytes());
  EXPECT_EQ(slurp(downloads / "bos.txt"), "");

  // Bad names and slashes are refused by the command itself; the missing name and the GET are
  // refused by the route.
  EXPECT_EQ(r["badName"], refused("bad_name"));
  EXPECT_EQ(r["slash"], refused("bad_name"));
  EXPECT_EQ(r["noName"], refused("invalid args `name` for command `save_download`: command save_download missing "
                                 "required key name"));
  EXPECT_EQ(r["get"], refused("the save route takes POST only"));

  // Three saves of one name at once take three names.
  std::set<std::string> paths;
  // A refused save has no value, so its whole answer goes into the set as JSON text and shows up
  // in the failure message.
  for (const auto& answer : r["twice"]) paths.insert(answer.value("value", answer.dump()));
  EXPECT_EQ(paths, (std::set<std::string>{(downloads / "rapor.xlsx").string(), (downloads / "rapor (2).xlsx").string(),
                                          (downloads / "rapor (3).xlsx").string()}))
      << r["twice"];
  // Each of the three files holds the whole posted pattern.
  for (const auto& path : paths) EXPECT_TRUE(slurp(path) == posted_bytes()) << path;

  // No refusal left a file behind.
  EXPECT_EQ(names_in(downloads),
            (std::set<std::string>{"dışa aktarım.xlsx", "bos.txt", "rapor.xlsx", "rapor (2).xlsx", "rapor (3).xlsx"}));
}

TEST_F(ShellUnderX, TheMainFrameShowsOnlyTheApplication) {
  auto args = page_args();
  // --each-page runs the probe on every page load, so it runs again when the page is brought back.
  args.insert(args.end(), {"--script", kProbes + "/leave.js", "--each-page"});
  HostRun host(work_, args);
  // The probe reports on each visit. Waiting for the text after the visits-2 marker skips the
  // first report, and the marker is put back before parsing.
  auto back = host.after("RESULT {\"visits\":2,");
  ASSERT_TRUE(back) << host.out() << host.err();
  auto r = nlohmann::json::parse("{\"visits\":2," + *back);
  EXPECT_EQ(r["afterBlob"], "shell://localhost/index.html") << "a blob: document was shown: " << r;
  EXPECT_EQ(r["href"], "shell://localhost/index.html") << r;
  EXPECT_EQ(r["name"], "Tamrel") << "no bridge on the page brought back";
  // The host logs each time the window leaves the application.
  EXPECT_NE(host.err().find("the window left the application for about:blank"), std::string::npos) << host.err();
}

// The WebKit web processes this program started.
std::vector<pid_t> web_processes_of(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    auto name = entry.path().filename().string();
    // Only numeric /proc entries are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto stat = slurp(entry.path() / "stat");
    // The name sits between the first ( and the last ), and state and parent pid follow it.
    // Searching from the end keeps a ) inside the name from shifting those fields.
    auto close = stat.rfind(')');
    auto open = stat.find('(');
    if (close == std::string::npos || open == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    // The kernel keeps only the first 15 characters of a process name, hence WebKitWebProces.
    if (ppid == parent && stat.substr(open + 1, close - open - 1).starts_with("WebKitWebProces")) {
      found.push_back(std::stoi(name));
    }
  }
  return found;
}

// A shown window titled as the program other than `window`: the notice, once it is there.
std::string notice_beside(const std::string& window, std::chrono::milliseconds limit = 30s) {
  // Polls every 100 ms for up to limit; an empty result means no second window appeared.
  std::string notice;
  tamrel::test_support::until(
      [&] {
        // Visible windows whose title is exactly the program's name. Any of them other than the
        // main window is taken as the notice.
        std::istringstream ids(command_output("xdotool search --onlyvisible --name '^Tamrel$' 2>/dev/null"));
        for (std::string id; std::getline(ids, id);) {
          if (!id.empty() && id != window) notice = id;
        }
        return !notice.empty();
      },
      limit, 100ms);
  return notice;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Counts non-overlapping matches, searching on from the end of each one.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST_F(ShellUnderX, APageThatKeepsLeavingIsBroughtBackOnceThenOffersToQuit) {
  auto args = page_args();
  args.insert(args.end(), {"--script", kProbes + "/leave_always.js", "--each-page"});
  HostRun host(work_, args);
  auto window = host.line("WINDOW");
  ASSERT_TRUE(window) << host.err();
  auto notice = notice_beside(*window);
  ASSERT_FALSE(notice.empty()) << "no notice window: " << host.err();
  // Two commits of index.html: the first load and the single bring-back. The second leave got the
  // notice instead of a third load.
  EXPECT_EQ(count_of(host.out(), "COMMITTED shell://localhost/index.html"), 2U) << "loaded again more than once\n"
                                                                                << host.out();
  EXPECT_EQ(count_of(host.out(), "COMMITTED about:blank"), 2U) << host.out();
  EXPECT_EQ(count_of(host.err(), "the window left the application for about:blank"), 2U) << host.err();
  // Return presses the notice's one button, which quits, and the host must then end with 0.
  command_output("xdotool windowfocus --sync " + notice + " key Return 2>&1");
  EXPECT_EQ(host.wait(20s), 0) << host.err();
}

TEST_F(ShellUnderX, AKilledWebProcessBringsThePageBackOnceThenOffersToQuit) {
  auto args = page_args();
  args.insert(args.end(), {"--script", kProbes + "/crash.js", "--each-page"});
  HostRun host(work_, args);
  auto window = host.line("WINDOW");
  // The probe must have reached its crash stage, so exactly one web process belongs to the host.
  ASSERT_TRUE(window && host.after("STAGE crash-me")) << host.out() << host.err();
  auto web = web_processes_of(host.pid());
  ASSERT_EQ(web.size(), 1U) << host.err();
  // After the web process is killed, the host reloads the page and the probe reports a second
  // visit.
  ASSERT_EQ(kill(web[0], SIGKILL), 0);

  auto back = host.after("RESULT {\"visits\":2,");
  ASSERT_TRUE(back) << host.out() << host.err();
  auto r = nlohmann::json::parse("{\"visits\":2," + *back);
  EXPECT_EQ(r["href"], "shell://localhost/index.html") << r;
  EXPECT_EQ(r["name"], "Tamrel") << r;

  // A second crash within a minute: a notice with one button, which quits.
  ASSERT_TRUE(host.after("STAGE crash-me-again"));
  web = web_processes_of(host.pid());
  ASSERT_EQ(web.size(), 1U) << host.err();
  ASSERT_EQ(kill(web[0], SIGKILL), 0);
  auto notice = notice_beside(*window);
  ASSERT_FALSE(notice.empty()) << "no notice window: " << host.err();
  // There must be no report of a third visit.
  EXPECT_EQ(host.out().find("RESULT {\"visits\":3"), std::string::npos) << "loaded a third time";
  command_output("xdotool windowfocus --sync " + notice + " key Return 2>&1");
  EXPECT_EQ(host.wait(20s), 0) << host.err();
}

// A page that paints no background of its own shows the theme's ground colour (the
// light one here), as the window does before the page's first frame: never white.
TEST_F(ShellUnderX, TheWindowShowsTheGroundColourNotWhite) {
  HostRun host(work_, page_args());
  auto id = host.line("WINDOW");
  ASSERT_TRUE(id && host.line("READY")) << host.err();
  // Half a second after READY, so the page has painted before the pixel is read.
  std::this_thread::sleep_for(500ms);
  // Reads one pixel, at 1000,700 inside the 1280 by 800 window, as text.
  auto pixel = command_output("import -window " + *id + " -crop 1x1+1000+700 txt:- 2>&1");
  EXPECT_NE(pixel.find("srgb(245,245,242)"), std::string::npos) << pixel;
}

TEST_F(ShellUnderX, WindowHasItsSizeLimitsAndTitleAndQuitEndsWithZero) {
  HostRun host(work_, page_args());
  auto id = host.line("WINDOW");
  ASSERT_TRUE(id && host.line("READY")) << host.err();
  auto info = command_output("xwininfo -id " + *id);
  // The default size is 1280 by 800; the window manager hints carry the 960 by 600 minimum.
  EXPECT_NE(info.find("Width: 1280"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 800"), std::string::npos) << info;
  auto props = command_output("xprop -id " + *id + " WM_NORMAL_HINTS _NET_WM_NAME _NET_WM_ICON");
  EXPECT_NE(props.find("minimum size: 960 by 600"), std::string::npos) << props;
  EXPECT_NE(props.find("\"Tamrel\""), std::string::npos) << props;

  // Ctrl+Q is the menu's Quit. The focus is set on this window, not taken from the
  // pointer, so that other tests' windows on the same display cannot get the key.
  command_output("xdotool windowfocus --sync " + *id + " key ctrl+q 2>&1");
  EXPECT_EQ(host.wait(20s), 0) << host.err();
}

TEST_F(ShellUnderX, LocalStorageSurvivesARestartOfTheProgram) {
  {
    // Both runs use the same work folder and so the same data folder. The first run's block
    // destroys it before the second starts, and the second must read what the first stored.
    HostRun first(work_, page_args("store.js"));
    ASSERT_EQ(first.wait(), 0) << first.err();
    EXPECT_EQ(first.line("RESULT", 0ms), "null");
  }
  HostRun second(work_, page_args("store.js"));
  ASSERT_EQ(second.wait(), 0) << second.err();
  EXPECT_EQ(second.line("RESULT", 0ms), "\"kept\"");
}

TEST_F(ShellUnderX, ProcessRestartStartsTheProgramAgain) {
  HostRun host(work_, page_args("restart.js"));
  // The first program exits with 0 after asking for the restart.
  EXPECT_EQ(host.wait(), 0) << host.err();
  // The new program writes into the same output.
  EXPECT_TRUE(host.after("RESULT \"again\"", 60s)) << host.out() << host.err();
}

TEST_F(ShellUnderX, StartUpFailuresEndWith101AndOneLine) {
  // Each forced failure must end with code 101, write its one line to stderr and never make a
  // window.
  struct Case {
    std::vector<std::string> args;
    bool display;
    std::string line;
  } cases[] = {
      {{"--fail", "thread"}, true, "unable to create thread with 8MiB stack: Resource temporarily unavailable"},
      {{"--fail", "context"}, true, "the generated application context failed during its creation: forced failure"},
      {{"--fail", "application"}, true, "error while running Tamrel: forced failure"},
      {{}, false, "error while running Tamrel: cannot open display: "},
      {{"--fail", "window"}, true, "Failed to setup app: forced failure"},
  };
  for (auto& c : cases) {
    auto args = page_args();
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The case without a display runs with DISPLAY given no value.
    HostRun host(work_, args, c.display);
    EXPECT_EQ(host.wait(), 101) << c.line;
    // The line must be followed by a newline. For the case without a display, this means the text
    // after the colon is empty.
    EXPECT_NE(host.err().find(c.line + "\n"), std::string::npos) << host.err();
    EXPECT_EQ(host.out().find("WINDOW"), std::string::npos) << "a window was made: " << c.line;
  }
}

#ifdef TAMREL_REAL_CONTEXT
TEST_F(ShellUnderX, ServesTheCompiledInFrontEnd) {
  // There is no --page-dir, so the host serves the front end built into it.
  HostRun host(work_, {"--data-dir", (work_ / "data").string(), "--script", kProbes + "/ready.js", "--quit"});
  ASSERT_EQ(host.wait(), 0) << host.err();
  auto r = nlohmann::json::parse(host.line("RESULT", 0ms).value_or("{}"));
  EXPECT_EQ(r["isShell"], true);
  EXPECT_EQ(r["mounted"], true) << r;
  EXPECT_EQ(r["title"], "Tamrel") << r;
}

// Screen families are chunks loaded on first visit: each one the page build made is
// in the compiled-in table and runs under the page's policy when imported.
TEST_F(ShellUnderX, EveryChunkOfTheCompiledInFrontEndLoadsOnDemand) {
  std::vector<std::string> chunks;
  // Every .js file the page build put in assets is expected to import from /assets/.
  for (const auto& item : fs::directory_iterator(fs::path(TAMREL_DIST_DIR) / "assets")) {
    auto name = item.path().filename().string();
    if (name.ends_with(".js")) chunks.push_back("/assets/" + name);
  }
  ASSERT_FALSE(chunks.empty());
  nlohmann::json list = chunks;
  // Writes a probe that imports each chunk in turn and records 'ok' or the error text under its
  // path.
  std::ofstream(work_ / "chunks.js") << "const loaded = {};\n"
                                     << "for (const path of " << list.dump() << ") {\n"
                                     << "  try { await import(path); loaded[path] = 'ok'; }\n"
                                     << "  catch (e) { loaded[path] = String(e); }\n"
                                     << "}\n"
                                     << "return loaded;\n";
  HostRun host(work_, {"--data-dir", (work_ / "data").string(), "--script", (work_ / "chunks.js").string(), "--quit"});
  ASSERT_EQ(host.wait(), 0) << host.err();
  auto r = nlohmann::json::parse(host.line("RESULT", 0ms).value_or("{}"));
  // There must be exactly one entry per chunk, and each must be ok.
  ASSERT_EQ(r.size(), chunks.size()) << r;
  for (const auto& path : chunks) EXPECT_EQ(r[path], "ok") << path;
}
#endif

}  // namespace
