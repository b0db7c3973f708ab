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

#include "harness.hpp"

namespace {

using namespace tamrel::e2e;

class FrameEndToEnd : public ProgramTest {};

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
  ASSERT_NO_FATAL_FAILURE(expect_next_start_signed_out());
}

TEST_F(FrameEndToEnd, ZoomChosenInTheSidebarZoomsTheWebviewAndIsKept) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "zoom.js");
  auto window = window_of(*program);
  ASSERT_TRUE(program->after("E2E-STAGE zoom-chosen", kPageLimit)) << program->out() << program->err();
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
  auto rects_text = program->after("E2E-STAGE links", kPageLimit);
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
  EXPECT_EQ(program->lines_starting("OPEN "), (std::vector<std::string>{whatsapp, "https://takip.tamrel.app/r/7f1c2e9a",
                                                                        "https://tamrel.app/gizlilik/", whatsapp}))
      << program->out();
}

TEST_F(FrameEndToEnd, SignedInFrameInLightAndDark) {
  if (!have_tool("import")) TAMREL_MISSING() << "needs import (imagemagick) for screenshots";
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  fs::create_directories(kArtifacts);
  auto program = start_program("data", "scheme.js");
  auto window = window_of(*program);
  for (const std::string scheme : {"light", "dark"}) {
    ASSERT_TRUE(program->after("E2E-STAGE scheme-" + scheme, kPageLimit)) << program->out() << program->err();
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
  auto program = start_program("data", "stock_scan.js", true);
  auto window = window_of(*program);
  ASSERT_TRUE(program->after("E2E-STAGE stock-ready", kPageLimit)) << program->out() << program->err();
  // A scanner types the label's text quickly and ends with Return, wherever the focus is.
  for (const auto& step :
       {"type --delay 8 " + quote("IMEI:351475149000068 SN:R5CT20ABCDE"), std::string("key Return")}) {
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
  auto package =
      json::parse(slurp(fs::path(kDevApi).parent_path().parent_path().parent_path() / "apps/desktop/package.json"));
  auto program = start_program("data", "settings_computer.js", true);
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

  auto deleting = start_program("data", "delete_account.js", true);
  auto deleted = result_of(*deleting);
  shell_command("curl -s -X POST http://127.0.0.1:8787/__test/reset");
  ASSERT_TRUE(deleted) << deleting->out() << deleting->err();
  EXPECT_EQ((*deleted)["deletedEmail"], email) << *deleted;
  EXPECT_EQ((*deleted)["signInForm"], true) << *deleted;
  EXPECT_EQ((*deleted)["signedIn"], false) << *deleted;
  EXPECT_EQ(quit(*deleting, window_of(*deleting)), 0) << deleting->err();
  EXPECT_EQ(session_items(), std::set<std::string>{}) << "session items left in the keyring";

  ASSERT_NO_FATAL_FAILURE(expect_next_start_signed_out());
}

TEST_F(FrameEndToEnd, CopyPutsTheExactShareTextOnTheXClipboard) {
  if (!have_tool("xclip")) TAMREL_MISSING() << "needs xclip to read the clipboard";
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  shell_command("printf before | xclip -selection clipboard >/dev/null");
  auto program = start_program("data", "settings_copy.js");
  auto window = window_of(*program);
  auto stage = program->after("E2E-STAGE copy", kPageLimit);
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
  if (!have_tool("setxkbmap")) TAMREL_MISSING() << "needs setxkbmap";
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "repairs_scan.js", true);
  auto window = window_of(*program);
  auto ready = program->after("E2E-STAGE repairs-ready", kPageLimit);
  ASSERT_TRUE(ready) << program->out() << program->err();
  const std::string id = ready->substr(0, 36);
  // The computer's layout is Turkish; the scanner believes it is a US keyboard, so its
  // ":" arrives as the key that reads "Ş" here and its "-" as the one that reads "*".
  ASSERT_EQ(shell_command("setxkbmap tr").status, 0);
  std::string turkish = "TAMRELŞRŞ" + id;
  for (auto& c : turkish)
    if (c == '-') c = '*';
  auto typed = xdotool(window, "type --delay 8 " + quote(turkish));
  auto entered = xdotool(window, "key Return");
  bool opened = program->after("E2E-STAGE ticket-open", kPageLimit).has_value();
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
  auto program = start_program("data", "repair_links.js", true);
  auto window = window_of(*program);
  for (const char* stage : {"E2E-STAGE notify", "E2E-STAGE tracking"}) {
    auto at_text = program->after(stage, kPageLimit);
    ASSERT_TRUE(at_text) << stage << program->out() << program->err();
    auto at = json::parse(*at_text, nullptr, false);
    ASSERT_TRUE(at.is_object()) << *at_text;
    auto clicked = xdotool(window, "mousemove --window " + window + " " + std::to_string(at["x"].get<int>()) + " " +
                                       std::to_string(at["y"].get<int>()) + " click 1");
    ASSERT_EQ(clicked.status, 0) << clicked.text;
  }
  auto r = result_of(*program);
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
  if (!have_tool("xclip")) TAMREL_MISSING() << "needs xclip";
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "repair_lock.js", true);
  auto window = window_of(*program);
  auto at_text = program->after("E2E-STAGE lock", kPageLimit);
  ASSERT_TRUE(at_text) << program->out() << program->err();
  auto at = json::parse(*at_text, nullptr, false);
  ASSERT_TRUE(at.is_object()) << *at_text;
  auto clicked = xdotool(window, "mousemove --window " + window + " " + std::to_string(at["x"].get<int>()) + " " +
                                     std::to_string(at["y"].get<int>()) + " click 1");
  ASSERT_EQ(clicked.status, 0) << clicked.text;
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  ASSERT_TRUE(r->contains("value")) << *r;
  EXPECT_EQ((*r)["copied"], true) << *r;
  // Read while the program still owns the selection.
  auto clipboard = shell_command("xclip -o -selection clipboard");
  EXPECT_EQ(clipboard.text, (*r)["value"].get<std::string>());
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

}  // namespace
