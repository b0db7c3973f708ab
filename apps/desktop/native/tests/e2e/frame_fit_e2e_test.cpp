// The signed-in frame in the real window of 1280×800: every section of the sidebar
// shows at 100 %, and at 150 % the column scrolls as a whole to each of them and to
// the foot below them.
// Screenshots of the window go to artifacts/.

#include "harness.hpp"

namespace {

using namespace tamrel::e2e;

class FrameFitEndToEnd : public ProgramTest {};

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
