#include "shell/page_call.hpp"

#include "fakes.hpp"

#include <gtest/gtest.h>

namespace tamrel::shell {
namespace {

using testing::Answers;

std::string message(std::string_view origin, bool top, std::string_view call) {
  return std::string(origin) + "\n" + (top ? "1" : "0") + "\n" + std::string(call);
}

TEST(ParseMessage, ReadsSenderAndCall) {
  auto parsed = parse_message(
      message("shell://localhost", true, R"({"cmd":"secure_get","args":{"key":"k"},"options":{"headers":[]}})"));
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const auto& [origin, call] = parsed.value();
  EXPECT_EQ(origin.origin, "shell://localhost");
  EXPECT_TRUE(origin.top_frame);
  EXPECT_EQ(call.command, "secure_get");
  EXPECT_EQ(call.args, (nlohmann::json{{"key", "k"}}));
  EXPECT_EQ(call.options, (nlohmann::json{{"headers", nlohmann::json::array()}}));
}

TEST(ParseMessage, MissingOrNullArgsAreAnEmptyObject) {
  for (auto body : {R"({"cmd":"computer_name"})", R"({"cmd":"computer_name","args":null})"}) {
    auto parsed = parse_message(message("shell://localhost", true, body));
    ASSERT_TRUE(parsed.ok()) << body;
    EXPECT_EQ(parsed.value().second.args, nlohmann::json::object()) << body;
  }
}

TEST(ParseMessage, RefusesMalformedMessages) {
  const char* cases[] = {
      "",                                                   // nothing
      "shell://localhost",                                  // no sender lines
      "shell://localhost\n1",                               // no call
      "shell://localhost\n1\n{not json",                    // broken JSON
      "shell://localhost\n1\n[1,2]",                        // not an object
      "shell://localhost\n1\n{\"args\":{}}",                // no command
      "shell://localhost\n1\n{\"cmd\":7}",                  // command not a text
      "shell://localhost\n1\n{\"cmd\":\"x\",\"args\":[]}",  // args not an object
  };
  for (const char* text : cases) EXPECT_FALSE(parse_message(text).ok()) << text;
}

TEST(EncodeAnswer, SuccessErrorAndBrokenUtf8) {
  auto parsed = [](const CommandResult& r) { return nlohmann::json::parse(encode_answer(r)); };
  EXPECT_EQ(parsed(CommandResult::success()), (nlohmann::json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(parsed(CommandResult::success("ç")), (nlohmann::json{{"ok", true}, {"value", "ç"}}));
  EXPECT_EQ(parsed(CommandResult::failure("bad_name")), (nlohmann::json{{"ok", false}, {"error", "bad_name"}}));
  auto broken =
      nlohmann::json::parse(encode_answer(CommandResult::failure(std::string("a\xff"
                                                                             "b"))));
  EXPECT_EQ(broken["error"],
            "a\xEF\xBF\xBD"
            "b");
}

TEST(SplitServiceCommand, Forms) {
  EXPECT_EQ(split_service_command("plugin:opener|open_url"),
            (std::pair<std::string_view, std::string_view>{"opener", "open_url"}));
  for (auto bad : {"opener|open_url", "plugin:opener", "plugin:|x", "plugin:x|", "computer_name"}) {
    EXPECT_FALSE(split_service_command(bad).has_value()) << bad;
  }
}

// A service that records its calls and answers as told.
class ScriptedService : public ShellService {
 public:
  enum class Mode { answer, decline, drop, twice, fail };
  explicit ScriptedService(Mode mode) : mode_(mode) {}
  [[nodiscard]] std::string_view name() const override { return "opener"; }
  bool handle(const ServiceCall& call, ServiceReply reply) override {
    calls.push_back(call.command);
    switch (mode_) {
      case Mode::answer:
        reply(CommandResult::success("done"));
        return true;
      case Mode::decline:
        return false;
      case Mode::drop:
        return true;
      case Mode::twice:
        reply(CommandResult::success(1));
        reply(CommandResult::success(2));
        return true;
      case Mode::fail:
        throw std::runtime_error("service broke");
    }
    return true;
  }
  std::vector<std::string> calls;

 private:
  Mode mode_;
};

struct DispatchFixture : ::testing::Test {
  ServiceRouter router;
  std::vector<std::string> native_calls;
  bool native_takes = true;
  std::vector<std::string> permission_asks;
  bool permitted = true;
  CallDispatcher dispatcher{[this](std::string_view command, const CallOrigin&) {
                              permission_asks.emplace_back(command);
                              return permitted;
                            },
                            [this](std::string_view name, const nlohmann::json&, ServiceReply reply) {
                              native_calls.emplace_back(name);
                              if (!native_takes) return false;
                              if (name == "throws") throw std::runtime_error("native broke");
                              reply(CommandResult::success("native"));
                              return true;
                            },
                            router};

  CommandResult send(std::string_view origin, bool top, std::string_view call) {
    Answers answers;
    dispatcher.dispatch(message(origin, top, call), answers.reply());
    return answers.only();
  }
};

TEST_F(DispatchFixture, RefusesOtherOriginsAndFramesWithoutRunningAnything) {
  auto service = std::make_shared<ScriptedService>(ScriptedService::Mode::answer);
  router.add(service);
  const std::pair<std::string_view, bool> senders[] = {
      {"https://evil.example", true}, {"shell://localhost", false}, {"shell://localhost.evil", true}, {"", true}};
  for (const auto& [origin, top] : senders) {
    for (auto call : {R"({"cmd":"computer_name"})", R"({"cmd":"plugin:opener|open_url","args":{"url":"x"}})"}) {
      auto answer = send(origin, top, call);
      EXPECT_FALSE(answer.ok()) << origin;
      EXPECT_EQ(answer.error(), CallDispatcher::refused_origin_text());
    }
  }
  EXPECT_TRUE(native_calls.empty());
  EXPECT_TRUE(service->calls.empty());
  EXPECT_TRUE(permission_asks.empty());
}

TEST_F(DispatchFixture, ServiceCommandsNeedPermission) {
  auto service = std::make_shared<ScriptedService>(ScriptedService::Mode::answer);
  router.add(service);
  permitted = false;
  auto refused = send("shell://localhost", true, R"({"cmd":"plugin:opener|open_url"})");
  EXPECT_EQ(refused.error(), "plugin:opener|open_url not allowed for this window");
  EXPECT_TRUE(service->calls.empty());

  permitted = true;
  auto allowed = send("shell://localhost", true, R"({"cmd":"plugin:opener|open_url"})");
  EXPECT_EQ(allowed.value(), "done");
  EXPECT_EQ(service->calls, std::vector<std::string>{"open_url"});
  EXPECT_TRUE(native_calls.empty());
}

TEST_F(DispatchFixture, UnknownServiceOrDeclinedCommandIsNotSupported) {
  router.add(std::make_shared<ScriptedService>(ScriptedService::Mode::decline));
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"plugin:tray|new"})").error(), "not supported");
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"plugin:opener|open_path"})").error(), "not supported");
}

TEST_F(DispatchFixture, NativeNamesGoToTheBridgeWithoutPermission) {
  permitted = false;
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"computer_name"})").value(), "native");
  EXPECT_TRUE(permission_asks.empty());
  native_takes = false;
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"Computer_Name"})").error(), "Command Computer_Name not found");
}

TEST_F(DispatchFixture, EveryCallIsAnsweredExactlyOnce) {
  // A throwing native command, a throwing service, a service that forgets to
  // answer and one that answers twice: each call still gets one answer.
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"throws"})").error(), "native broke");

  router.replace(std::make_shared<ScriptedService>(ScriptedService::Mode::fail));
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"plugin:opener|x"})").error(), "service broke");

  router.replace(std::make_shared<ScriptedService>(ScriptedService::Mode::drop));
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"plugin:opener|x"})").error(),
            "the call was dropped without an answer");

  router.replace(std::make_shared<ScriptedService>(ScriptedService::Mode::twice));
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"plugin:opener|x"})").value(), 1);

  EXPECT_FALSE(send("shell://localhost", true, "{oops").ok());
}

// A call nested hundreds of thousands deep (under a megabyte) would overflow the
// stack when its arguments are copied: it is refused when read, like any malformed
// message, and nothing runs. Depth up to the limit still works.
TEST_F(DispatchFixture, DeeplyNestedMessagesAreRefusedBeforeAnythingRuns) {
  auto nested = [](std::size_t depth) {
    return R"({"cmd":"computer_name","args":{"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
  };
  for (std::size_t depth : {std::size_t{400'000}, std::size_t{63}}) {
    auto answer = send("shell://localhost", true, nested(depth));
    ASSERT_FALSE(answer.ok()) << depth;
    EXPECT_EQ(answer.error(), "malformed bridge message: nested deeper than 64 levels") << depth;
  }
  EXPECT_TRUE(native_calls.empty());
  // Brackets inside texts are not nesting; 62 levels inside the two objects are fine.
  EXPECT_EQ(
      send("shell://localhost", true, R"({"cmd":"computer_name","args":{"x":")" + std::string(500, '[') + R"("}})")
          .value(),
      "native");
  EXPECT_EQ(send("shell://localhost", true, nested(62)).value(), "native");
}

}  // namespace
}  // namespace tamrel::shell
