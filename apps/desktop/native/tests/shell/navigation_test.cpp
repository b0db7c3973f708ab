#include "shell/navigation.hpp"

#include <gtest/gtest.h>

namespace tamrel::shell {
namespace {

TEST(Navigation, OnlyAppPagesStayInTheWindow) {
  struct Case {
    const char* uri;
    Navigation expected;
  } cases[] = {
      {"shell://localhost/index.html", Navigation::allow},
      {"shell://localhost/", Navigation::allow},
      {"shell://localhost", Navigation::allow},
      {"shell://localhost?x=1", Navigation::allow},
      {"blob:shell://localhost/0b1c", Navigation::refuse},
      {"about:blank", Navigation::allow},
      {"about:srcdoc", Navigation::allow},
      {"shell://localhost.evil.example/", Navigation::refuse},
      {"shell://localhost@evil/", Navigation::refuse},
      {"shell://other/index.html", Navigation::refuse},
      {"https://tamrel.example/indir/", Navigation::hand_to_opener},
      {"HTTP://example.com/", Navigation::hand_to_opener},
      {"mailto:destek@tamrel.example", Navigation::hand_to_opener},
      {"file:///etc/passwd", Navigation::refuse},  // a dropped file
      {"data:text/html,<script>1</script>", Navigation::refuse},
      {"javascript:alert(1)", Navigation::refuse},
      {"tel:+905551112233", Navigation::refuse},
      {"blob:https://evil.example/1", Navigation::refuse},
      {"about:config", Navigation::refuse},
      {"", Navigation::refuse},
  };
  // The host must be exactly localhost: a longer host or a userinfo part is refused. Scheme
  // matching ignores case, as HTTP shows.
  for (const auto& c : cases) EXPECT_EQ(decide_navigation(c.uri), c.expected) << c.uri;
}

TEST(Navigation, OnlyAppPagesMayBeTheMainFrame) {
  for (const char* uri : {"shell://localhost/index.html", "shell://localhost", "shell://localhost/#/repairs"}) {
    EXPECT_TRUE(is_app_page(uri)) << uri;
  }
  // about:blank, about:srcdoc and blob URLs may stay in the window but never be the main frame.
  for (const char* uri : {"about:blank", "about:srcdoc", "blob:shell://localhost/0b1c", "shell://localhost.evil/",
                          "https://tamrel.app/", ""}) {
    EXPECT_FALSE(is_app_page(uri)) << uri;
  }
}

TEST(ForcedReloads, ASecondWithinAMinuteIsRefused) {
  using namespace std::chrono_literals;
  const auto start = ForcedReloads::Clock::now();
  ForcedReloads reloads;
  // Trace: allowed at 0 s, refused at 1 s and 59 s, allowed at 61 s, which starts a new minute.
  // Refused at 91 s, allowed again at 121 s.
  EXPECT_TRUE(reloads.allow(start));
  EXPECT_FALSE(reloads.allow(start + 1s));
  EXPECT_FALSE(reloads.allow(start + 59s)) << "a refused one does not restart the minute either way";
  EXPECT_TRUE(reloads.allow(start + 61s));
  EXPECT_FALSE(reloads.allow(start + 61s + 30s));
  EXPECT_TRUE(reloads.allow(start + 61s + 60s));
}

}  // namespace
}  // namespace tamrel::shell
