/*
 * Checks the path a page's bridge call takes through the shell. parse_message splits a three-line
 * message (origin, a 1 or 0 top-frame flag, then the JSON call) into a CallOrigin and a PageCall.
 * CallDispatcher then checks origin, size, nesting and permission before handing the call to a
 * CommandTable, which runs native entries or ShellService handlers. encode_answer turns the
 * CommandResult into the JSON the page reads. Dispatch work is posted to a QueueMainThread, so
 * each dispatch test must drain that queue with settle before it reads its Answers.
 */
#include "shell/page_call.hpp"

#include "../support/time_scale.hpp"
#include "fakes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tamrel::shell {
namespace {

using testing::Answers;
using testing::QueueMainThread;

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
  // An absent args key and an explicit null both become an empty object, never a JSON null.
  for (auto body : {R"({"cmd":"computer_name"})", R"({"cmd":"computer_name","args":null})"}) {
    auto parsed = parse_message(message("shell://localhost", true, body));
    ASSERT_TRUE(parsed.ok()) << body;
    EXPECT_EQ(parsed.value().second.args, nlohmann::json::object()) << body;
  }
}

TEST(ParseMessage, RefusesMalformedMessages) {
  // The cases fail at different steps: splitting the lines, parsing the JSON, or the shape checks
  // on cmd and args.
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

// A file's base64 is megabytes of text: it comes through exactly, as do long texts
// with escapes or letters outside ASCII, long keys, and a page's own text that
// looks like the reader's internal mark.
TEST(ParseMessage, LongTextsComeThroughExactly) {
  const std::string plain(200'000, 'A');
  const std::string escaped = std::string(100'000, 'b') + R"(\"q\"\\n)" + std::string(100'000, 'c');
  // Non-ASCII letters after 70,000 bytes put multi-byte UTF-8 characters deep inside a long text.
  const std::string turkish = std::string(70'000, 'x') + "İndirilenler";
  // The same 70,000-byte text is used as a list element and as an object member name, so long
  // texts are also checked in key position.
  const std::string key(70'000, 'k');
  const std::string call = R"({"cmd":"save_download","args":{"data":")" + plain + R"(","e":")" + escaped +
                           R"(","t":")" + turkish + R"(","mark":"\u0000lifted:0","list":[")" + plain + R"(",")" + key +
                           R"("],")" + key + R"(":1}})";
  auto parsed = parse_message(message("shell://localhost", true, call));
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const auto& args = parsed.value().second.args;
  EXPECT_EQ(args["data"], plain);
  EXPECT_EQ(args["e"], std::string(100'000, 'b') + R"("q"\n)" + std::string(100'000, 'c'));
  EXPECT_EQ(args["t"], turkish);
  EXPECT_EQ(args["mark"], plain) << "a mark in a message with long texts names one of its own texts";
  EXPECT_EQ(args["list"], (nlohmann::json{plain, key}));
  EXPECT_EQ(args[key], 1);
  // The same long text without its closing quote and braces must still be refused rather than read
  // as complete.
  EXPECT_FALSE(parse_message(message("shell://localhost", true, R"({"cmd":"x","args":{"d":")" + plain)).ok());
}

TEST(EncodeAnswer, SuccessErrorAndBrokenUtf8) {
  // Each answer is parsed back into JSON, so the comparison checks structure and not key order or
  // spacing.
  auto parsed = [](const CommandResult& r) { return nlohmann::json::parse(encode_answer(r)); };
  EXPECT_EQ(parsed(CommandResult::success()), (nlohmann::json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(parsed(CommandResult::success("ç")), (nlohmann::json{{"ok", true}, {"value", "ç"}}));
  EXPECT_EQ(parsed(CommandResult::failure("bad_name")), (nlohmann::json{{"ok", false}, {"error", "bad_name"}}));
  // The literal is split after \xff so that b is not taken into the hex escape; the failure text
  // is a, the byte 0xFF (not valid UTF-8), then b.
  auto broken =
      nlohmann::json::parse(encode_answer(CommandResult::failure(std::string("a\xff"
                                                                             "b"))));
  // The invalid byte comes back as U+FFFD, written EF BF BD in UTF-8, so the answer stays
  // parseable JSON.
  EXPECT_EQ(broken["error"],
            "a\xEF\xBF\xBD"
            "b");
}

TEST(SplitServiceCommand, Forms) {
  // Only plugin:<service>|<command> with both sides non-empty splits. A missing prefix, a missing
  // bar, an empty side or a plain native name gives no value.
  EXPECT_EQ(split_service_command("plugin:opener|open_url"),
            (std::pair<std::string_view, std::string_view>{"opener", "open_url"}));
  for (auto bad : {"opener|open_url", "plugin:opener", "plugin:|x", "plugin:x|", "computer_name"}) {
    EXPECT_FALSE(split_service_command(bad).has_value()) << bad;
  }
}

// A service that records its calls and answers as told.
class ScriptedService : public ShellService {
 public:
  // answer replies once, and decline returns false so the call is not taken. drop takes the call
  // and never replies, twice replies two times, and fail throws from inside handle.
  enum class Mode { answer, decline, drop, twice, fail };
  explicit ScriptedService(Mode mode, std::string name = "opener") : mode_(mode), name_(std::move(name)) {}
  [[nodiscard]] std::string_view name() const override { return name_; }
  // open_path is not in this list, and the tests expect plugin:opener|open_path to be answered
  // "not supported".
  [[nodiscard]] std::vector<std::string_view> commands() const override { return {"open_url", "x"}; }
  // The command is recorded before any mode acts, so tests can tell whether a refused call ever
  // reached handle. Returning true means the service has taken the call and owns the reply.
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
  // Commands in the order handle received them.
  std::vector<std::string> calls;

 private:
  Mode mode_;
  std::string name_;
};

// Runs posted tasks until the answers stop changing for a moment (or ten seconds, scaled, pass).
void settle(QueueMainThread& main, const Answers& answers) {
  // The loop stops at the first answer or at the scaled deadline. When drain ran no task, it
  // sleeps a millisecond rather than spinning.
  auto deadline = std::chrono::steady_clock::now() + test_support::scaled(std::chrono::seconds(10));
  while (answers.got.empty() && std::chrono::steady_clock::now() < deadline) {
    if (main.drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // After the first answer it waits 20 ms and drains again, so that a reply posted just after the
  // first, as the twice mode makes, is also collected before the caller reads the answers.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  main.drain();
}

struct DispatchFixture : ::testing::Test {
  QueueMainThread main;
  CommandTable table{main};
  std::vector<std::string> native_calls;
  std::vector<std::string> permission_asks;
  bool permitted = true;
  // The permission callback records every command it is asked about and returns permitted. Tests
  // can flip the verdict and can check whether the dispatcher asked at all.
  CallDispatcher dispatcher{[this](std::string_view command, const CallOrigin&) {
                              permission_asks.emplace_back(command);
                              return permitted;
                            },
                            table};

  DispatchFixture() {
    // Native-style entries: "computer_name" answers, "throws" throws, "small" takes short messages only.
    for (std::string name : {"computer_name", "throws", "small"}) {
      Command entry;
      entry.name = name;
      // small gets a 100-byte limit so that a short message can exceed it; the other two keep
      // kSmallMessage.
      entry.max_message = name == "small" ? 100 : kSmallMessage;
      // name is captured by value because the loop variable ends after construction, while the
      // entry lives on in the table.
      entry.run = [this, name](const nlohmann::json&, const nlohmann::json&, const Reply& reply) {
        native_calls.push_back(name);
        if (name == "throws") throw std::runtime_error("native broke");
        reply(CommandResult::success("native"));
      };
      table.add(std::move(entry));
    }
  }

  // Each send uses a fresh Answers and drains until it settles, so replies from one send never mix
  // with another's.
  CommandResult send(std::string_view origin, bool top, std::string_view call) {
    Answers answers;
    dispatcher.dispatch(message(origin, top, call), answers.reply());
    settle(main, answers);
    return answers.only();
  }
};

TEST_F(DispatchFixture, RefusesOtherOriginsAndFramesWithoutRunningAnything) {
  auto service = std::make_shared<ScriptedService>(ScriptedService::Mode::answer);
  add_service(table, service);
  // All four must be refused: another origin, a subframe of the right origin, a host that only
  // begins with localhost, and an empty origin.
  const std::pair<std::string_view, bool> senders[] = {
      {"https://evil.example", true}, {"shell://localhost", false}, {"shell://localhost.evil", true}, {"", true}};
  for (const auto& [origin, top] : senders) {
    for (auto call : {R"({"cmd":"computer_name"})", R"({"cmd":"plugin:opener|open_url","args":{"url":"x"}})"}) {
      auto answer = send(origin, top, call);
      EXPECT_FALSE(answer.ok()) << origin;
      EXPECT_EQ(answer.error(), CallDispatcher::refused_origin_text());
    }
  }
  // The origin check comes before lookup, permission and running: no native entry ran, the service
  // saw nothing, and the callback was never asked.
  EXPECT_TRUE(native_calls.empty());
  EXPECT_TRUE(service->calls.empty());
  EXPECT_TRUE(permission_asks.empty());
}

TEST_F(DispatchFixture, ServiceCommandsNeedPermission) {
  auto service = std::make_shared<ScriptedService>(ScriptedService::Mode::answer);
  add_service(table, service);
  // With permission denied the service is never called, and the error names the full command text
  // as sent.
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
  add_service(table, std::make_shared<ScriptedService>(ScriptedService::Mode::decline));
  // Three routes to "not supported": an unregistered service name, a command the service does not
  // list, and a listed command whose handle returns false.
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"plugin:tray|new"})").error(), "not supported");
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"plugin:opener|open_path"})").error(), "not supported");
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"plugin:opener|open_url"})").error(), "not supported");
}

TEST_F(DispatchFixture, NativeNamesGoToTheBridgeWithoutPermission) {
  permitted = false;
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"computer_name"})").value(), "native");
  EXPECT_TRUE(permission_asks.empty());
  // Native lookup is by exact name, so a change of case is not found and nothing runs.
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"Computer_Name"})").error(), "Command Computer_Name not found");
  EXPECT_EQ(native_calls, std::vector<std::string>{"computer_name"});
}

TEST_F(DispatchFixture, EveryCallIsAnsweredExactlyOnce) {
  // A throwing native command, a throwing service, a service that forgets to
  // answer and one that answers twice: each call still gets one answer.
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"throws"})").error(), "native broke");

  // Each of these services breaks the one-answer rule in a different way, as the native command
  // above did by throwing.
  add_service(table, std::make_shared<ScriptedService>(ScriptedService::Mode::fail, "fails"));
  add_service(table, std::make_shared<ScriptedService>(ScriptedService::Mode::drop, "drops"));
  add_service(table, std::make_shared<ScriptedService>(ScriptedService::Mode::twice, "twice"));
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"plugin:fails|x"})").error(), "service broke");
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"plugin:drops|x"})").error(),
            "the call was dropped without an answer");
  // Of two replies, only the first, 1, reaches the page.
  EXPECT_EQ(send("shell://localhost", true, R"({"cmd":"plugin:twice|x"})").value(), 1);

  // Broken JSON still gets exactly one answer, an error.
  EXPECT_FALSE(send("shell://localhost", true, "{oops").ok());
}

// Who may call: an application-window command from another window, and a service
// command its capability does not name, are refused and do not run.
TEST_F(DispatchFixture, EachCommandsGrantIsChecked) {
  auto service = std::make_shared<ScriptedService>(ScriptedService::Mode::answer);
  add_service(table, service);
  // The third field names the window; here the call comes from settings.
  CallOrigin other{"shell://localhost", true, "settings"};
  for (const char* name : {"computer_name", "plugin:opener|open_url"}) {
    permitted = std::string_view(name) == "computer_name";  // the window may call services, yet not the app's own
    Answers answers;
    // The call is built directly and dispatched with an explicit origin, bypassing parse_message.
    // message_size is set by hand because there is no message text to measure.
    PageCall call{name};
    call.message_size = 40;
    dispatcher.dispatch(other, call, answers.reply());
    settle(main, answers);
    // Both calls are refused with the same permission text. computer_name is refused even though
    // the callback allows it, because its own grant does not cover this window. The service
    // command is refused because the callback says no.
    EXPECT_EQ(answers.only().error(), CallDispatcher::permission_text(name)) << name;
  }
  EXPECT_TRUE(native_calls.empty());
  EXPECT_TRUE(service->calls.empty());
}

// Size: a message above every command's limit is refused before it is read, even
// when it is no JSON at all; one above its own command's limit is refused before
// the command runs; a long one within its limit is read off the main thread and runs.
TEST_F(DispatchFixture, MessagesAboveTheirLimitAreRefusedBeforeAnythingRuns) {
  // largest_message is the highest limit in the table. A message above it cannot be for any
  // command.
  const std::size_t cap = table.largest_message();
  Answers unread;
  // The call is "{" followed by cap spaces, so with the 20 sender bytes the message is cap + 21
  // bytes. It is over every limit and is not even valid JSON.
  dispatcher.dispatch(message("shell://localhost", true, "{" + std::string(cap, ' ')), unread.reply());
  // Refused synchronously: the answer is already present when dispatch returns, with no drain.
  ASSERT_EQ(unread.got.size(), 1U) << "answered at once, on the calling thread";
  EXPECT_EQ(unread.only().error(), too_large_text(cap + 21, "the bridge", cap));

  // This message is over small's 100-byte limit but under the table's largest, so it is parsed and
  // then refused before small's run is called. The reported size is the call plus the 20 sender
  // bytes.
  const std::string over = R"({"cmd":"small","args":{"x":")" + std::string(100, 'x') + "\"}}";
  EXPECT_EQ(send("shell://localhost", true, over).error(), too_large_text(over.size() + 20, "small", 100));
  EXPECT_TRUE(native_calls.empty());

  Answers long_one;
  // kReadOnMainLimit bytes of padding alone push the message past what is read on the calling
  // thread, while it stays within computer_name's limit. Its answer arrives only after draining.
  const std::string padding(kReadOnMainLimit, 'x');
  dispatcher.dispatch(message("shell://localhost", true, R"({"cmd":"computer_name","args":{"x":")" + padding + "\"}}"),
                      long_one.reply());
  EXPECT_TRUE(long_one.got.empty()) << "a long message is not read on the calling thread";
  settle(main, long_one);
  EXPECT_EQ(long_one.only().value(), "native");
  EXPECT_EQ(native_calls, std::vector<std::string>{"computer_name"});
}

TEST(CommandTable, RefusesASecondCommandOfOneName) {
  QueueMainThread main;
  CommandTable table{main};
  add_service(table, std::make_shared<ScriptedService>(ScriptedService::Mode::answer));
  // A second service under the default name opener throws, and so does a command entry with no run
  // function.
  EXPECT_THROW(add_service(table, std::make_shared<ScriptedService>(ScriptedService::Mode::answer)), std::logic_error);
  Command nothing_to_run;
  nothing_to_run.name = "nothing to run";
  EXPECT_THROW(table.add(nothing_to_run), std::logic_error);
}

// A call nested hundreds of thousands deep (under a megabyte) would overflow the
// stack when its arguments are copied: it is refused when read, like any malformed
// message, and nothing runs. Depth up to the limit still works.
TEST_F(DispatchFixture, DeeplyNestedMessagesAreRefusedBeforeAnythingRuns) {
  // Builds args {"x": [[...]]} with depth arrays. The call object and args add two more levels, so
  // depth 62 gives 64 levels in all.
  auto nested = [](std::size_t depth) {
    return R"({"cmd":"computer_name","args":{"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
  };
  // 400,000 arrays and 63 arrays (65 levels, one over) both get the nesting error.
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
  // 62 arrays plus the two objects is exactly 64 levels, the deepest call that still runs.
  EXPECT_EQ(send("shell://localhost", true, nested(62)).value(), "native");
}

}  // namespace
}  // namespace tamrel::shell
