/*
 * Drives each shell service's handle directly with JSON arguments and checks the CommandResult.
 * gMock stands in for the opener and the webview zoom, and FakeHost is given through init to
 * services that read host state. The call helper turns a declined command into the text
 * <declined>, so tests can tell a command the service does not take from one it takes and fails.
 */
#include "shell/services.hpp"

#include "context/app_context.hpp"

#include "fakes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tamrel::shell {
namespace {

using ::testing::_;
using testing::Answers;
using ::testing::ElementsAre;
using testing::FakeHost;
using ::testing::Return;

class MockOpener : public Opener {
 public:
  MOCK_METHOD(Result<void>, open_uri, (const std::string&), (override));
  MOCK_METHOD(Result<void>, reveal, (const std::vector<std::string>&), (override));
};

class MockZoom : public WebviewZoom {
 public:
  MOCK_METHOD(Result<void>, set_zoom, (const std::string&, double), (override));
};

// The third ServiceCall member is left null in every call made here.
CommandResult call(ShellService& service, std::string command, nlohmann::json args) {
  Answers answers;
  bool taken = service.handle(ServiceCall{std::move(command), std::move(args), nullptr}, answers.reply());
  if (!taken) return CommandResult::failure("<declined>");
  return answers.only();
}

struct OpenerFixture : ::testing::Test {
  std::shared_ptr<MockOpener> opener = std::make_shared<MockOpener>();
  // The shipped scope, as the program builds its opener.
  OpenerService service{opener, [](std::string_view url) { return context::Permissions().url_to_open(url); }};
};

TEST_F(OpenerFixture, OpensTheUrlAsCheckedNotAsSent) {
  // The page sends an upper-case scheme and host, the default HTTPS port and a .. segment. The
  // opener must receive the normalised URL from the scope check, not the text sent.
  EXPECT_CALL(*opener, open_uri("https://tamrel.app/indir/")).WillOnce(Return(Result<void>{}));
  EXPECT_TRUE(call(service, "open_url", {{"url", "HTTPS://Tamrel.App:443/yardim/../indir/"}}).ok());
}

TEST_F(OpenerFixture, RefusesMailtoLinksThatAskForAttachments) {
  // A mailto link with ordinary fields is opened unchanged.
  EXPECT_CALL(*opener, open_uri("mailto:destek@tamrel.example?subject=servis&body=merhaba"))
      .WillOnce(Return(Result<void>{}));
  EXPECT_TRUE(call(service, "open_url", {{"url", "mailto:destek@tamrel.example?subject=servis&body=merhaba"}}).ok());
  // Refused forms: attach and attachment fields, upper-case ATTACH, an upper-case scheme with a
  // percent-encoded field name, a field after a semicolon, and attach with no value.
  for (const char* url : {"mailto:a@tamrel.example?attach=/etc/passwd",
                          "mailto:a@tamrel.example?subject=x&attachment=file:///home/u/.ssh/id_rsa",
                          "mailto:a@tamrel.example?ATTACH=/etc/passwd", "MAILTO:a@tamrel.example?%61ttach=/x",
                          "mailto:a@tamrel.example?body=x;attach=/x", "mailto:a@tamrel.example?attach"}) {
    EXPECT_EQ(call(service, "open_url", {{"url", url}}).error(), std::string("Not allowed to open url ") + url);
  }
  // A field that only mentions the word is not an attachment.
  EXPECT_FALSE(OpenerService::mailto_names_attachment("mailto:a@tamrel.example?subject=attach"));
  EXPECT_FALSE(OpenerService::mailto_names_attachment("mailto:a@tamrel.example?attachments=x"));
  EXPECT_FALSE(OpenerService::mailto_names_attachment("https://tamrel.example/?attach=x"));
}

TEST_F(OpenerFixture, OpensOnlyUrlsInScope) {
  EXPECT_CALL(*opener, open_uri("https://tamrel.app/indir/")).WillOnce(Return(Result<void>{}));
  EXPECT_TRUE(call(service, "open_url", {{"url", "https://tamrel.app/indir/"}}).ok());

  // A URL outside the scope is refused with the text as sent, and the single expected open_uri
  // call above stays the only one.
  auto refused = call(service, "open_url", {{"url", "https://elsewhere.example/"}});
  EXPECT_EQ(refused.error(), "Not allowed to open url https://elsewhere.example/");
}

TEST_F(OpenerFixture, ReportsTheSystemsFailure) {
  // The opener's own error text becomes the answer's error.
  EXPECT_CALL(*opener, open_uri(_)).WillOnce(Return(Result<void>(make_error("no handler"))));
  EXPECT_EQ(call(service, "open_url", {{"url", "https://tamrel.app/"}}).error(), "no handler");
}

TEST_F(OpenerFixture, RefusesBadArgumentsBeforeOpening) {
  // Times(0) turns any call to the opener into a test failure, so every argument check must run
  // before opening.
  EXPECT_CALL(*opener, open_uri(_)).Times(0);
  EXPECT_CALL(*opener, reveal(_)).Times(0);
  for (auto args : {nlohmann::json::object(), nlohmann::json{{"url", 5}}}) {
    EXPECT_THAT(call(service, "open_url", args).error(), ::testing::StartsWith("invalid args `url`"));
  }
  // paths must be a non-empty array of non-empty strings. A missing key, a plain string, a number
  // inside the array, an empty array and an empty string are each refused.
  for (auto args : {nlohmann::json::object(), nlohmann::json{{"paths", "/tmp/a"}}, nlohmann::json{{"paths", {1}}},
                    nlohmann::json{{"paths", nlohmann::json::array()}}, nlohmann::json{{"paths", {""}}}}) {
    EXPECT_THAT(call(service, "reveal_item_in_dir", args).error(), ::testing::StartsWith("invalid args `paths`"))
        << args;
  }
  // open_path is not taken by this service at all.
  EXPECT_EQ(call(service, "open_path", {{"path", "/etc"}}).error(), "<declined>");
}

TEST_F(OpenerFixture, RevealsEveryPath) {
  EXPECT_CALL(*opener, reveal(ElementsAre("/home/u/Downloads/a.xlsx"))).WillOnce(Return(Result<void>{}));
  EXPECT_TRUE(call(service, "reveal_item_in_dir", {{"paths", {"/home/u/Downloads/a.xlsx"}}}).ok());
}

TEST(AppService, AnswersFromTheContext) {
  FakeHost host;
  host.ctx.product_name = "Tamrel";
  host.ctx.version = "0.1.2";
  host.ctx.identifier = "app.tamrel.desktop";
  AppService service;
  // init must succeed first; the service answers version, name and identifier from the host's
  // context.
  ASSERT_TRUE(service.init(host).ok());
  EXPECT_EQ(call(service, "version", {}).value(), "0.1.2");
  EXPECT_EQ(call(service, "name", {}).value(), "Tamrel");
  EXPECT_EQ(call(service, "identifier", {}).value(), "app.tamrel.desktop");
  EXPECT_EQ(call(service, "set_app_theme", {}).error(), "<declined>");
}

TEST(WebviewService, SetsTheZoomOfTheNamedWebview) {
  auto zoom = std::make_shared<MockZoom>();
  WebviewService service(zoom);
  EXPECT_CALL(*zoom, set_zoom("main", 1.25)).WillOnce(Return(Result<void>{}));
  // label and value reach set_zoom as given.
  EXPECT_TRUE(call(service, "set_webview_zoom", {{"label", "main"}, {"value", 1.25}}).ok());

  EXPECT_CALL(*zoom, set_zoom("other", _)).WillOnce(Return(Result<void>(make_error("webview not found: other"))));
  EXPECT_EQ(call(service, "set_webview_zoom", {{"label", "other"}, {"value", 1}}).error(), "webview not found: other");

  // Refused: a missing value, a value given as a string, a value of zero, and a missing label.
  for (auto args : {nlohmann::json{{"label", "main"}}, nlohmann::json{{"label", "main"}, {"value", "2"}},
                    nlohmann::json{{"label", "main"}, {"value", 0}}, nlohmann::json{{"value", 1}}}) {
    EXPECT_THAT(call(service, "set_webview_zoom", args).error(), ::testing::StartsWith("invalid args")) << args;
  }
}

TEST(ProcessService, RestartAnswersThenRestarts) {
  FakeHost host;
  ProcessService service;
  ASSERT_TRUE(service.init(host).ok());
  // restart answers success and the host's restart count rises by one. exit is declined and leaves
  // the count at one.
  EXPECT_EQ(call(service, "restart", {}), CommandResult::success());
  EXPECT_EQ(host.restarts, 1);
  EXPECT_EQ(call(service, "exit", {}).error(), "<declined>");
  EXPECT_EQ(host.restarts, 1);
}

// An empty resource type, used only to put something in the table.
struct Release : Resource {};

TEST(ResourcesService, ClosesResourcesById) {
  FakeHost host;
  ResourcesService service;
  ASSERT_TRUE(service.init(host).ok());
  auto rid = host.table.add(std::make_shared<Release>());
  EXPECT_NE(host.table.get<Release>(rid), nullptr);
  // close removes the resource, so get returns null afterwards and a second close of the same id
  // is an invalid-id error.
  EXPECT_TRUE(call(service, "close", {{"rid", rid}}).ok());
  EXPECT_EQ(host.table.get<Release>(rid), nullptr);
  EXPECT_EQ(call(service, "close", {{"rid", rid}}).error(), "resource id " + std::to_string(rid) + " is invalid");
  // A missing rid, -1 and the string "1" are all argument errors.
  for (auto args : {nlohmann::json::object(), nlohmann::json{{"rid", -1}}, nlohmann::json{{"rid", "1"}}}) {
    EXPECT_THAT(call(service, "close", args).error(), ::testing::StartsWith("invalid args `rid`")) << args;
  }
}

TEST(UpdaterPlaceholder, EveryCommandSaysTheUpdaterIsMissing) {
  UpdaterPlaceholder service;
  // Both commands are taken and fail with the same text; neither is declined.
  for (auto command : {"check", "download_and_install"}) {
    EXPECT_EQ(call(service, command, {}).error(), "updater not available");
  }
}

}  // namespace
}  // namespace tamrel::shell
