// The signed-in frame in the real window of 1280×800: every section of the sidebar
// shows at 100 %, and at 150 % the column scrolls as a whole to each of them and to
// the foot below them.
// On a laptop screen of 1366×705 (a 768-pixel screen less its panel) the window opens
// within the screen, with the sidebar's foot in sight.
// Screenshots of the window go to artifacts/.

#include "harness.hpp"

#include <cstdlib>
#include <regex>

namespace {

using namespace tamrel::e2e;

class FrameFitEndToEnd : public ProgramTest {};

// An X screen of the given size for one test: its own Xvfb on a free display, made
// the display of the test's tools and of the program while the test runs.
class SmallScreen {
 public:
  SmallScreen(const fs::path& work, const std::string& size) {
    int n = 140;
    while (n < 200 && fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
    display_ = ":" + std::to_string(n);
    xvfb_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", display_, "-screen", "0", size + "x24", "-nolisten", "tcp"}, Child::Env{},
        work / "xvfb.out", work / "xvfb.err");
    ready_ = until([&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); }, 20s);
    const char* previous = std::getenv("DISPLAY");  // NOLINT(concurrency-mt-unsafe): the test's one thread
    previous_ = previous != nullptr ? previous : "";
    ::setenv("DISPLAY", display_.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  }
  ~SmallScreen() {
    ::setenv("DISPLAY", previous_.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
    xvfb_.reset();
  }
  SmallScreen(const SmallScreen&) = delete;
  SmallScreen& operator=(const SmallScreen&) = delete;

  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] const std::string& display() const { return display_; }

 private:
  std::string display_;
  std::string previous_;
  std::unique_ptr<Child> xvfb_;
  bool ready_ = false;
};

TEST_F(FrameFitEndToEnd, OnA1366By705ScreenTheWindowFitsAndTheSidebarFootIsInSight) {
  if (!have_tool("Xvfb")) TAMREL_MISSING() << "needs Xvfb";
  SmallScreen screen(work_, "1366x705");
  ASSERT_TRUE(screen.ready()) << "Xvfb did not start on " << screen.display();
  program_env_["DISPLAY"] = screen.display();
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "window_fit.js");
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  record_screenshot("window-fit-1366x705", "root");
  // The window's frame on the screen: its lower edge, and with it the sidebar's foot, within the 705 rows.
  auto geometry = shell_command("xdotool getwindowgeometry --shell " + window);
  auto number = [&](const std::string& key) {
    std::smatch m;
    return std::regex_search(geometry.text, m, std::regex("(^|\\n)" + key + "=(-?\\d+)")) ? std::stoi(m[2]) : -1;
  };
  EXPECT_EQ(number("WIDTH"), 1280) << geometry.text;
  EXPECT_LE(number("Y") + number("HEIGHT"), 705) << geometry.text;
  EXPECT_GT(number("HEIGHT"), 600) << geometry.text;
  EXPECT_EQ((*r)["footInPage"], true) << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

TEST_F(FrameFitEndToEnd, TheSidebarShowsEverySectionAndScrollsAsOneColumnWhenZoomed) {
  if (!have_tool("import")) TAMREL_MISSING() << "needs import (imagemagick) for screenshots";
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "sidebar_fit.js");
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  for (const std::string stage : {"100-light", "100-dark", "150-light"}) {
    ASSERT_TRUE(program->after("E2E-STAGE sidebar-" + stage, kPageLimit)) << program->out() << program->err();
    EXPECT_TRUE(screenshot("frame-sidebar-window-" + stage, window)) << stage;
    ASSERT_EQ(xdotool(window, "key F8").status, 0);
  }
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  const auto& stages = (*r)["stages"];
  const json owner_sections = {
      "Özet",   "Servis", "Stok", "Kişiler", "Gelir / gider", "Alış-satış kayıtları", "Cihaz modelleri",
      "Analiz", "Ayarlar"};
  for (const char* name : {"100-light", "100-dark"}) {
    const auto& at = stages[name];
    EXPECT_EQ(at["labels"], owner_sections) << *r;
    EXPECT_EQ(at["firstInside"], true) << name << ": " << *r;
    EXPECT_EQ(at["lastInside"], true) << name << ": " << *r;
    EXPECT_EQ(at["navScrolls"], false) << name << ": " << *r;
  }
  const auto& zoomed = stages["150-light"];
  EXPECT_EQ(zoomed["navScrolls"], false) << "the sections scroll in a sliver of their own: " << *r;
  EXPECT_EQ(zoomed["scrolls"], true) << *r;
  EXPECT_EQ(zoomed["reached"], json(std::vector<bool>(owner_sections.size() + 1, true))) << *r;
  EXPECT_GT(zoomed["scrolledTo"].get<double>(), 0) << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

}  // namespace
