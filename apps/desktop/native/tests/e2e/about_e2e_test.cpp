// The application menu's about box in the real program: it shows the window's own
// icon, not GTK's missing-image picture.

#include <thread>

#include "harness.hpp"

namespace {

using namespace tamrel::e2e;

class AboutEndToEnd : public ProgramTest {};

// The visible window whose title is `title`, waited for up to `limit` (widened by the time scale).
std::string visible_window_named(const std::string& title, std::chrono::milliseconds limit) {
  std::string id;
  until(
      [&] {
        auto found = shell_command("xdotool search --onlyvisible --name " + quote("^" + title + "$"));
        std::istringstream ids(found.text);
        return found.status == 0 && std::getline(ids, id) && !id.empty();
      },
      limit, 100ms);
  return id;
}

// The share of a picture's pixels near the icon's teal (#0E7C70).
double teal_share(const fs::path& picture) {
  auto share = shell_command("convert " + quote(picture.string()) +
                             " -fuzz 10% -fill black +opaque '#0E7C70' -fill white -opaque '#0E7C70'"
                             " -format '%[fx:mean]' info:");
  return share.status == 0 ? std::stod(share.text) : -1;
}

TEST_F(AboutEndToEnd, TheAboutBoxShowsTheProgramsIcon) {
  auto program = start_program("data", "landed.js");
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  ASSERT_TRUE(result_of(*program)) << program->out() << program->err();

  // The application menu is the menu bar's first entry; its first item is the about box.
  // A loaded machine may take the keys before the menu is up: then the menu is tried again.
  std::string about;
  for (int attempt = 0; attempt < 5 && about.empty(); ++attempt) {
    ASSERT_EQ(xdotool(window, "mousemove --window " + window + " 20 12 click 1").status, 0);
    visible_window_named("About Tamrel", 500ms);
    ASSERT_EQ(xdotool(window, "key Down Return").status, 0);
    about = visible_window_named("About Tamrel", 5s);
  }
  ASSERT_FALSE(about.empty()) << "no about box";

  // A small, plain box: its picture may be smaller than the harness's screenshot floor.
  fs::create_directories(kArtifacts);
  auto picture = kArtifacts / "real-about-box.png";
  ASSERT_EQ(shell_command("import -window " + about + " " + quote(picture.string())).status, 0);
  // Its 28-pixel logo makes up well over a thousandth of the box; the missing-image
  // picture has no teal at all.
  EXPECT_GT(teal_share(picture), 0.002);

  shell_command("xdotool windowfocus --sync " + about + " key Escape");
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

}  // namespace
