// The session's life in the real program where the services around it fail: signing
// out while the auth service does not answer and the access token has expired, and
// signing in on a desktop whose session bus has no Secret Service at all.

#include "harness.hpp"

namespace {

using namespace tamrel::e2e;

class SessionEndToEnd : public ProgramTest {
 protected:
  void TearDown() override {
    if (!work_.empty()) {
      stand_in("DELETE", "/__test/faults");
      stand_in("POST", "/__test/reset");
    }
    ProgramTest::TearDown();
  }

  // The program in a D-Bus session of its own with nothing activatable on it: no
  // keyring daemon can be started, so no Secret Service answers.
  std::unique_ptr<Child> start_without_secret_service(const std::string& data, const std::string& probe,
                                                      bool prelude = false) {
    auto n = std::to_string(++outputs_);
    auto config = work_ / "bare-session.conf";
    std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
)";
    auto script = probe_script(probe, prelude);
    std::vector<std::string> words{"dbus-run-session",
                                   "--config-file=" + config.string(),
                                   "--",
                                   "stdbuf",
                                   "-oL",
                                   "-eL",
                                   host_,
                                   "--data-dir",
                                   (work_ / data).string(),
                                   "--record-opener",
                                   "--script",
                                   script.string()};
    return std::make_unique<Child>(words, program_env(), work_ / ("host" + n + ".out"), work_ / ("host" + n + ".err"));
  }
};

TEST_F(SessionEndToEnd, SignOutWithAnExpiredTokenAndNoAuthServiceEndsAtOnceAndEmptiesTheKeyring) {
  // Tokens that expire two seconds after they are issued.
  ASSERT_EQ(stand_in("POST", "/__test/config", R"({"accessTokenSeconds": 2})").status, 0);
  auto program = start_program("data", "sign_out_offline.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  sign_in_through_the_form(*program, window);
  ASSERT_TRUE(stage(*program, "signed-in")) << program->out() << program->err();
  // The program's keyring daemon writes its file a little after the item changes.
  ASSERT_TRUE(until([&] { return session_items().contains(kAuthKey); }, 10s, 500ms)) << "no session stored";

  // From now on the auth service takes every request and never answers in time.
  json unreachable = json::array();
  for (const auto& [method, path] :
       {std::pair{"POST", "/auth/v1/token"}, std::pair{"POST", "/auth/v1/logout"}, std::pair{"GET", "/auth/v1/user"}}) {
    unreachable.push_back({{"method", method}, {"path", path}, {"holdMs", 120000}, {"when", "before"}, {"times", 50}});
  }
  ASSERT_EQ(stand_in("POST", "/__test/faults", unreachable.dump()).status, 0);
  ASSERT_EQ(xdotool(window, "key F8").status, 0);

  auto r = result_of(*program, 90s);
  ASSERT_TRUE(r) << program->out() << program->err();
  EXPECT_EQ((*r)["signInForm"], true) << *r;
  EXPECT_EQ((*r)["signedIn"], false) << *r;
  EXPECT_LT((*r).value("ms", 1e9), 15000) << *r;
  EXPECT_EQ(session_items(), std::set<std::string>{}) << "session items left in the keyring";
  EXPECT_EQ(quit(*program, window), 0) << program->err();

  stand_in("DELETE", "/__test/faults");
  ASSERT_NO_FATAL_FAILURE(expect_next_start_signed_out());
}

TEST_F(SessionEndToEnd, WithoutASecretServiceSignInWorksForThisRunAndSaysSoOnce) {
  auto program = start_without_secret_service("data", "signin_no_keyring.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  sign_in_through_the_form(*program, window);
  auto r = result_of(*program);
  ASSERT_TRUE(r) << program->out() << program->err();
  EXPECT_EQ((*r)["signedIn"], true) << *r;
  EXPECT_EQ((*r)["email"], kEmail) << *r;
  EXPECT_EQ((*r)["told"], true) << *r;
  EXPECT_EQ((*r)["notices"], 1) << *r;
  EXPECT_EQ((*r)["sessionInLocalStorage"], false) << "the session went to the web storage instead: " << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();

  // Kept in memory only: the next start asks for a sign-in again.
  expect_signed_out(*start_without_secret_service("data", "landed.js"));
}

}  // namespace
