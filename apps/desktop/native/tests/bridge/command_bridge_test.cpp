// The bridge's name matching, argument reading and answering, with fake commands.

#include "bridge/command_bridge.hpp"

#include "../support/time_scale.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using nlohmann::json;
using tamrel::CommandBridge;
using tamrel::CommandResult;
using tamrel::NativeCommands;

namespace {

// Collects posted replies and runs them when drained, like the GLib loop would.
class FakeMainThread : public tamrel::MainThread {
 public:
  // Called from the bridge's worker threads, so the queue is guarded and any drain waiting on it
  // is woken.
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    wake_.notify_all();
  }
  // Runs posted tasks until `count` have run or two seconds (scaled) pass.
  void drain(std::size_t count) {
    // The deadline is fixed once for the whole drain, so all tasks share one bounded wait rather
    // than two seconds each.
    auto deadline = std::chrono::steady_clock::now() + tamrel::test_support::scaled(std::chrono::seconds(2));
    std::unique_lock lock(mutex_);
    for (std::size_t ran = 0; ran < count;) {
      // Returns false only when the deadline passes with nothing queued; drain then stops quietly
      // having run fewer than count, and tests notice through their answer counts.
      if (!wake_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // The lock is released while a task runs so workers can keep posting and a task that posts
      // again does not deadlock.
      lock.unlock();
      task();
      ++ran;
      lock.lock();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

// Fakes that echo what they received, so a test sees exactly which arguments arrived.
NativeCommands echoing_commands() {
  // read_print_target here only checks for an object with a "kind" key; it ignores the kind's
  // value and always yields the system printer "Q".
  NativeCommands c;
  c.computer_name = [] { return CommandResult::success("pc"); };
  c.list_printers = [] { return CommandResult::success(json::array({"Q"})); };
  c.read_print_target = [](const json& v) -> tamrel::Result<tamrel::printer::PrintTarget> {
    if (!v.is_object() || !v.contains("kind")) return tamrel::make_error("missing field `kind`");
    return tamrel::printer::PrintTarget{tamrel::printer::PrintTarget::Kind::System, "Q"};
  };
  c.print_raw = [](const auto&, const std::string& data) { return CommandResult::success("printed " + data); };
  c.printer_status = [](const auto&) { return CommandResult::success(nullptr); };
  c.secure_get = [](const std::string& key) { return CommandResult::success("get " + key); };
  c.secure_set = [](const std::string& key, const std::string& value) {
    return CommandResult::success("set " + key + "=" + value);
  };
  c.secure_delete = [](const std::string& key) { return CommandResult::success("delete " + key); };
  c.save_download = [](const std::string& name, const std::vector<std::uint8_t>& data) {
    return CommandResult::success(name + ":" + std::to_string(data.size()));
  };
  c.edevlet_get = [](const std::string& url, const std::optional<std::string>& session) {
    return CommandResult::success(url + "|" + session.value_or("<none>"));
  };
  return c;
}

// calls counts reply invocations so each case can require exactly one answer.
struct Answer {
  int calls = 0;
  CommandResult result = CommandResult::success();
};

Answer call(CommandBridge& bridge, FakeMainThread& main, const std::string& name, const json& args) {
  Answer answer;
  // The reply may run inside handle itself or later through a task posted to the fake main thread;
  // both paths fill the same Answer.
  bool taken = bridge.handle(name, args, [&](CommandResult r) {
    ++answer.calls;
    answer.result = std::move(r);
  });
  EXPECT_TRUE(taken) << name;
  // A command not answered inside handle is expected to post one reply, so exactly one task is
  // drained.
  if (answer.calls == 0) main.drain(1);
  return answer;
}

struct Case {
  const char* command;
  json args;
  CommandResult expected;
};

// Expected error text, e.g. arg_error("key", "secure_get", r) is "invalid args `key` for command
// `secure_get`: r".
std::string arg_error(const char* key, const char* command, const std::string& reason) {
  return std::string("invalid args `") + key + "` for command `" + command + "`: " + reason;
}
// missing("key", "secure_get") ends in "command secure_get missing required key key".
std::string missing(const char* key, const char* command) {
  return arg_error(key, command, std::string("command ") + command + " missing required key " + key);
}

}  // namespace

TEST(CommandBridge, ReadsArgumentsInOrderAndAnswersOnce) {
  // secure_set with no arguments reports only `key`, so arguments are read in order and the first
  // failure answers; a null session counts as absent; list_printers ignores extra keys;
  // save_download data is either base64 text or a list whose numbers must lie in 0..255.
  const std::vector<Case> cases = {
      {"computer_name", json::object(), CommandResult::success("pc")},
      {"list_printers", {{"ignored", 1}}, CommandResult::success(json::array({"Q"}))},
      {"secure_get", {{"key", "k"}}, CommandResult::success("get k")},
      {"secure_get", json::object(), CommandResult::failure(missing("key", "secure_get"))},
      {"secure_get",
       {{"key", 5}},
       CommandResult::failure(arg_error("key", "secure_get", "invalid type: integer `5`, expected a string"))},
      {"secure_set", {{"key", "k"}, {"value", "v"}}, CommandResult::success("set k=v")},
      {"secure_set", {{"key", "k"}}, CommandResult::failure(missing("value", "secure_set"))},
      {"secure_set", json::object(), CommandResult::failure(missing("key", "secure_set"))},
      {"secure_delete", {{"key", "k"}}, CommandResult::success("delete k")},
      {"save_download", {{"name", "a.txt"}, {"data", {0, 255}}}, CommandResult::success("a.txt:2")},
      {"save_download",
       {{"name", "a.txt"}, {"data", {1, 256}}},
       CommandResult::failure(arg_error("data", "save_download", "invalid value: integer `256`, expected u8"))},
      {"save_download",
       {{"name", "a.txt"}, {"data", {-1}}},
       CommandResult::failure(arg_error("data", "save_download", "invalid value: integer `-1`, expected u8"))},
      {"save_download", {{"name", "a.txt"}, {"data", "AP8="}}, CommandResult::success("a.txt:2")},
      {"save_download", {{"name", "a.txt"}, {"data", ""}}, CommandResult::success("a.txt:0")},
      {"save_download",
       {{"name", "a.txt"}, {"data", "abc"}},
       CommandResult::failure(arg_error("data", "save_download", "invalid value: a string that is not base64"))},
      {"save_download",
       {{"name", "a.txt"}, {"data", 7}},
       CommandResult::failure(arg_error("data", "save_download", "invalid type: integer `7`, expected a sequence"))},
      {"save_download", {{"data", "AP8="}}, CommandResult::failure(missing("name", "save_download"))},
      {"save_download", json::object(), CommandResult::failure(missing("name", "save_download"))},
      {"print_raw", {{"target", {{"kind", "system"}}}, {"data", "^XA"}}, CommandResult::success("printed ^XA")},
      {"print_raw", {{"data", "^XA"}}, CommandResult::failure(missing("target", "print_raw"))},
      {"print_raw",
       {{"target", json::object()}, {"data", "^XA"}},
       CommandResult::failure(arg_error("target", "print_raw", "missing field `kind`"))},
      {"print_raw", {{"target", {{"kind", "system"}}}}, CommandResult::failure(missing("data", "print_raw"))},
      {"printer_status", {{"target", {{"kind", "system"}}}}, CommandResult::success(nullptr)},
      {"edevlet_get", {{"url", "u"}}, CommandResult::success("u|<none>")},
      {"edevlet_get", {{"url", "u"}, {"session", nullptr}}, CommandResult::success("u|<none>")},
      {"edevlet_get", {{"url", "u"}, {"session", "s"}}, CommandResult::success("u|s")},
      {"edevlet_get",
       {{"url", "u"}, {"session", 7}},
       CommandResult::failure(arg_error("session", "edevlet_get", "invalid type: integer `7`, expected a string"))},
      {"edevlet_get", {{"session", "s"}}, CommandResult::failure(missing("url", "edevlet_get"))},
  };
  FakeMainThread main;
  CommandBridge bridge(echoing_commands(), main);
  for (const auto& c : cases) {
    // Labels any failure with the command and its arguments, since all cases share one loop.
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    Answer answer = call(bridge, main, c.command, c.args);
    EXPECT_EQ(answer.calls, 1);
    // On a mismatch, prints the received value or error text.
    EXPECT_EQ(answer.result, c.expected) << (answer.result ? answer.result.value().dump() : answer.result.error());
  }
}

// A file arrives as base64 text (or, from older pages, a list of numbers) with every
// byte intact; it is decoded and written off the main thread, one save at a time so
// that two saves of one name take their numbers in turn.
TEST(CommandBridge, SavesDecodeOffTheMainThreadOneAtATime) {
  FakeMainThread main;
  NativeCommands c = echoing_commands();
  std::mutex seen_lock;
  std::vector<std::vector<std::uint8_t>> seen;
  std::atomic<int> running{0};
  std::atomic<int> peak{0};
  std::atomic<bool> ran_on_caller{false};
  const auto caller = std::this_thread::get_id();
  // Records whether it ran on the test's thread and counts overlapping runs; the 100 ms sleep
  // keeps a save running long enough for a parallel second save to push peak to 2.
  c.save_download = [&](const std::string& name, const std::vector<std::uint8_t>& data) {
    if (std::this_thread::get_id() == caller) ran_on_caller = true;
    int now = ++running;
    peak = std::max(peak.load(), now);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
      std::lock_guard lock(seen_lock);
      seen.push_back(data);
    }
    --running;
    return CommandResult::success(name);
  };
  CommandBridge bridge(c, main);
  std::string every_byte_base64 =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUV"
      "JTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOk"
      "paanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T1"
      "9vf4+fr7/P3+/w==";
  json every_byte_list = json::array();
  for (int i = 0; i < 256; ++i) every_byte_list.push_back(i);
  int answers = 0;
  // Both saves use the same name; their bytes are compared at the end against 0 through 255, so
  // the base64 text and the number list must carry identical content.
  for (const json& data : {json(every_byte_base64), every_byte_list}) {
    ASSERT_TRUE(bridge.handle("save_download", {{"name", "a.xlsx"}, {"data", data}}, [&](CommandResult r) {
      EXPECT_TRUE(r.ok()) << r.error();
      ++answers;
    }));
  }
  // handle returns before either save answers, because answers are posted to the main thread.
  EXPECT_EQ(answers, 0) << "nothing answers before the main thread drains";
  main.drain(2);
  EXPECT_EQ(answers, 2);
  EXPECT_FALSE(ran_on_caller);
  // With 100 ms sleeps, a peak of 1 means the second save started only after the first finished.
  EXPECT_EQ(peak.load(), 1) << "two saves ran at once";
  std::vector<std::uint8_t> every_byte(256);
  for (int i = 0; i < 256; ++i) every_byte[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(seen, (std::vector<std::vector<std::uint8_t>>{every_byte, every_byte}));
}

TEST(CommandBridge, DeclinesUnknownNamesByteForByte) {
  FakeMainThread main;
  CommandBridge bridge(echoing_commands(), main);
  // Differences of case, a trailing space, an empty name, camel case or a plugin-style name are
  // all declined: handle returns false and the reply is never called.
  for (const char* name : {"Computer_name", "computer_name ", "plugin:app|version", "", "printRaw"}) {
    bool replied = false;
    EXPECT_FALSE(bridge.handle(name, json::object(), [&](CommandResult) { replied = true; })) << name;
    EXPECT_FALSE(replied);
  }
  // The text quotes the name as given, with no case folding.
  EXPECT_EQ(CommandBridge::not_found_text("Secure_get"), "Command Secure_get not found");
}

TEST(CommandBridge, AnExceptionInACommandBecomesItsErrorAnswer) {
  FakeMainThread main;
  NativeCommands c = echoing_commands();
  // A std::exception's message becomes the error text.
  c.secure_get = [](const std::string&) -> CommandResult { throw std::runtime_error("keyring exploded"); };
  // A thrown value that is not a std::exception must still produce a single failed answer; only
  // its failure is checked, not its text.
  c.print_raw = [](const auto&, const std::string&) -> CommandResult { throw 42; };
  CommandBridge bridge(c, main);
  // call handles both answering paths, so the same helper checks an exception from secure_get and
  // from print_raw.
  Answer sync = call(bridge, main, "secure_get", {{"key", "k"}});
  EXPECT_EQ(sync.result.error(), "keyring exploded");
  Answer async = call(bridge, main, "print_raw", {{"target", {{"kind", "system"}}}, {"data", ""}});
  EXPECT_EQ(async.calls, 1);
  EXPECT_FALSE(async.result.ok());
}

TEST(CommandBridge, PrinterStatusOfAWellFormedTargetNeverAnswersAnError) {
  FakeMainThread main;
  NativeCommands c = echoing_commands();
  // A failing status lookup for a well-formed target is answered as success with null.
  c.printer_status = [](const auto&) -> CommandResult { throw std::runtime_error("lpstat vanished"); };
  CommandBridge bridge(c, main);
  Answer answer = call(bridge, main, "printer_status", {{"target", {{"kind", "system"}}}});
  EXPECT_TRUE(answer.result.ok());
  EXPECT_TRUE(answer.result.value().is_null());
  // An empty target fails the fake read_print_target before printer_status is reached, so it stays
  // an error.
  Answer bad = call(bridge, main, "printer_status", {{"target", json::object()}});
  EXPECT_FALSE(bad.result.ok()) << "a malformed target is still an argument error";
}

TEST(CommandBridge, AsynchronousCommandsRunOffTheCallingThreadAndAtOnce) {
  FakeMainThread main;
  NativeCommands c = echoing_commands();
  std::atomic<int> running{0};
  std::atomic<int> peak{0};
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> ran_on_caller{false};
  c.print_raw = [&](const auto&, const std::string& data) {
    if (std::this_thread::get_id() == caller) ran_on_caller = true;
    int now = ++running;
    peak = std::max(peak.load(), now);
    // 150 ms is long enough that two prints started together overlap and peak reaches 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    --running;
    return CommandResult::success(data);
  };
  CommandBridge bridge(c, main);
  std::vector<std::string> answers;
  for (const char* data : {"one", "two"}) {
    bool taken = bridge.handle("print_raw", {{"target", {{"kind", "system"}}}, {"data", data}},
                               [&](CommandResult r) { answers.push_back(r.value().get<std::string>()); });
    ASSERT_TRUE(taken);
  }
  EXPECT_TRUE(answers.empty());  // nothing answers before the main thread drains
  main.drain(2);
  EXPECT_EQ(answers.size(), 2u);
  EXPECT_FALSE(ran_on_caller);
  // Unlike saves, prints are not serialized.
  EXPECT_EQ(peak.load(), 2);  // the two prints overlapped
}

TEST(CommandBridge, WhenNoThreadCanBeStartedEveryAsynchronousCallIsAnsweredOnce) {
  FakeMainThread main;
  auto allowed = std::make_shared<std::atomic<int>>(0);
  // Each thread start uses up one token from allowed; at zero or below it throws
  // resource_unavailable_try_again as a failed thread creation would. allowed starts at 0, so the
  // first two starts are refused.
  tamrel::Runtime runtime([allowed](std::function<void()> body) {
    if (allowed->fetch_sub(1) <= 0)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    tamrel::ThreadPool::start_detached(std::move(body));
  });
  // Passing the runtime makes the bridge start its asynchronous commands through the refusing
  // spawner.
  CommandBridge bridge(echoing_commands(), main, &runtime);
  std::vector<int> answers(3, 0);
  std::vector<bool> failed(3, false);
  const json print = {{"target", {{"kind", "system"}}}, {"data", "x"}};
  // A refused start still has handle return true, so the bridge owes each call a failure answer.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(bridge.handle("print_raw", print, [&, i](CommandResult r) {
      ++answers[i];
      failed[i] = !r.ok();
    }));
  }
  *allowed = 8;  // threads can be had again: the refused calls must not run after all
  // With starts allowed again, this call runs normally; the two refused calls must not be retried
  // and answered a second time.
  ASSERT_TRUE(bridge.handle("print_raw", print, [&](CommandResult r) {
    ++answers[2];
    failed[2] = !r.ok();
  }));
  // Asking for five answers lets any duplicate answer be counted, at the cost of waiting out the
  // full deadline.
  main.drain(5);  // waits out its two seconds when only three answers come, as they must
  EXPECT_EQ(answers, (std::vector<int>{1, 1, 1}));
  // The two refused calls failed and the third succeeded.
  EXPECT_EQ(failed, (std::vector<bool>{true, true, false}));
  // stop must finish the runtime's threads within two seconds.
  EXPECT_TRUE(runtime.stop(std::chrono::seconds(2)));
}
