/*
 * Tests the updater service behind the plugin:updater commands through a fake shell host. FakeHost
 * supplies an app context, a main thread that runs posted tasks at once, a resource table, and a
 * channel opener. The opener accepts only strings that start with __CHANNEL__: and always hands
 * back the same RecordingChannel. ServiceTest builds on ReleaseFixture: SetUp points the context
 * at the fixture's server and key, and make_service wraps Updater::create in a factory that runs
 * blocking work inline. Because of this, each call() has its single reply before handle() returns.
 * The tests check argument errors, the releases held between check and download_and_install, and
 * the indexed progress sent on the channel.
 */
#include "updater/shell_service.hpp"

#include "release_fixture.hpp"

#include <optional>

namespace tamrel::updater {
namespace {

using namespace updater_test;
using nlohmann::json;

// Keeps each message with its index, and the index passed to end(). Tests use these to check that
// indices run 0, 1, 2 and so on, and that end follows the last one.
class RecordingChannel : public shell::ChannelSender {
 public:
  void send(std::uint64_t index, const json& message) override { messages.emplace_back(index, message); }
  void end(std::uint64_t index) override { end_index = index; }
  std::vector<std::pair<std::uint64_t, json>> messages;
  std::optional<std::uint64_t> end_index;
};

class NoMainThread : public MainThread {
 public:
  // Runs the task on the calling thread, so anything the service posts has already happened when
  // handle() returns.
  void post(std::function<void()> task) override { task(); }
};

class FakeHost : public shell::ServiceHost {
 public:
  [[nodiscard]] const context::AppContext& context() const override { return context_; }
  MainThread& main_thread() override { return main_; }
  shell::ResourceTable& resources() override { return resources_; }
  // Anything other than a string with the __CHANNEL__: prefix is refused with "not a channel", and
  // the onEvent error in the argument test repeats that text. Every accepted string gets the one
  // shared recorder.
  Result<std::shared_ptr<shell::ChannelSender>> open_channel(const json& arg) override {
    if (!arg.is_string() || !arg.get<std::string>().starts_with("__CHANNEL__:")) return make_error("not a channel");
    return std::shared_ptr<shell::ChannelSender>(channel);
  }
  void request_restart() override {}

  context::AppContext context_;
  NoMainThread main_;
  shell::ResourceTable resources_;
  std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
};

class ServiceTest : public ReleaseFixture {
 protected:
  void SetUp() override {
    ReleaseFixture::SetUp();
    // Returns early when the base SetUp skipped or failed fatally, so no service is made in that
    // case.
    if (IsSkipped() || HasFatalFailure()) return;
    host_.context_.version = "0.1.2";
    // The endpoint list holds only the description URL on the fixture's server. The key is the
    // base64 form of the minisign public key file.
    host_.context_.updater = {{server_->url(kDescriptionPath)}, key_.configured};
    service_ = make_service(host_.context_.updater.pubkey);
  }

  // The string parameter is ignored. The key reaches the updater only through host_.context_ via
  // the factory, so callers set host_.context_.updater.pubkey first.
  std::unique_ptr<UpdaterService> make_service(const std::string&) {
    // Lays endpoints, key and version from whatever context the service passes over the fixture's
    // default settings. It then builds the Updater with the fixture's HTTP client and installer.
    auto factory = [this](const context::AppContext& context) {
      auto s = settings();
      s.endpoints = context.updater.endpoints;
      s.pubkey = context.updater.pubkey;
      s.current_version = context.version;
      return Updater::create(s, http(), installer());
    };
    // Runs the blocking work inline so each call has answered when handle() returns.
    auto service = std::make_unique<UpdaterService>(factory, [](std::function<void()> task) { task(); });
    EXPECT_TRUE(service->init(host_).ok());
    return service;
  }

  // Calls "plugin:updater|<command>" and answers its one reply.
  CommandResult call(const std::string& command, json args) {
    std::optional<CommandResult> answer;
    int replies = 0;
    // The callback counts the replies. The test expects handle() to claim the command and answer
    // exactly once. With no answer it returns a "no answer" failure, so callers can still read
    // .value() or .error().
    bool taken = service_->handle({command, std::move(args), nullptr}, [&](CommandResult r) {
      ++replies;
      answer = std::move(r);
    });
    EXPECT_TRUE(taken) << command;
    EXPECT_EQ(replies, 1) << command;
    return answer.value_or(CommandResult::failure("no answer"));
  }

  FakeHost host_;
  std::unique_ptr<UpdaterService> service_;
};

TEST_F(ServiceTest, ArgumentErrorsNameTheKeyAndCommandAsTheBridgeDoes) {
  auto package = make_package();
  publish("0.1.3", package, sign_release(package, "0.1.3"));
  // A real resource id from a check, so that each later case fails only on the argument under
  // test.
  auto rid = call("check", json::object()).value()["rid"];
  struct Case {
    std::string command;
    json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"check",
       {{"headers", "X-Probe: 1"}},
       "invalid args `headers` for command `check`: expected a list of name and value pairs"},
      {"check",
       {{"headers", {{"X-Probe", 1}}}},
       "invalid args `headers` for command `check`: names and values must be texts"},
      {"download_and_install",
       {{"onEvent", "__CHANNEL__:1"}, {"rid", -1}},
       "invalid args `rid` for command `download_and_install`: expected a resource id"},
      {"download_and_install",
       {{"onEvent", 5}, {"rid", rid}},
       "invalid args `onEvent` for command `download_and_install`: not a channel"},
      {"download_and_install",
       {{"onEvent", "__CHANNEL__:1"}, {"rid", rid}, {"headers", {{"Bad Name", "1"}}}},
       "invalid args `headers` for command `download_and_install`: invalid header name: Bad Name"},
  };
  // Each error must match exactly: the key in backticks, then the command, then the reason.
  for (const auto& c : cases) EXPECT_EQ(call(c.command, c.args).error(), c.error) << c.args;
}

TEST_F(ServiceTest, CheckHoldsTheReleaseAndInstallSendsIndexedProgress) {
  auto package = make_package();
  publish("0.1.3", package, sign_release(package, "0.1.3"));

  // Headers travel as a list of [name, value] pairs.
  auto found = call("check", {{"headers", json::array({json::array({"X-Probe", "1"})})}});
  ASSERT_TRUE(found.ok()) << found.error();
  const json& release = found.value();
  EXPECT_EQ(release["currentVersion"], "0.1.2");
  EXPECT_EQ(release["version"], "0.1.3");
  EXPECT_EQ(release["date"], "2026-12-01T10:00:00Z");
  EXPECT_EQ(release["body"], "Yenilikler");
  EXPECT_EQ(release["rawJson"]["version"], "0.1.3");
  // The offered release is held as one resource, and its id comes back as rid.
  EXPECT_EQ(host_.resources_.size(), 1u);

  auto done =
      call("download_and_install", {{"onEvent", "__CHANNEL__:9"}, {"rid", release["rid"]}, {"headers", nullptr}});
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_TRUE(installed());
  const auto& messages = host_.channel->messages;
  ASSERT_GE(messages.size(), 3u);
  // Indices start at 0 and rise by one per message.
  for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(messages[i].first, i);
  EXPECT_EQ(messages.front().second["event"], "Started");
  EXPECT_EQ(messages.back().second["event"], "Finished");
  // end receives the message count, which is one past the last index. For example, five messages
  // sent as 0 to 4 are followed by end(5).
  EXPECT_EQ(host_.channel->end_index, messages.size()) << "the channel is closed after the last message";
}

TEST_F(ServiceTest, NoNewerReleaseAnswersNullAndHoldsNothing) {
  auto package = make_package();
  publish("0.1.2", package, sign_release(package, "0.1.2"));
  auto found = call("check", json::object());
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_TRUE(found.value().is_null());
  // No newer release means null and no resource added.
  EXPECT_EQ(host_.resources_.size(), 0u);
}

// The page checks every six hours; each offer replaces the one before, so the
// releases it holds stay one, unless an installation of the earlier was asked for.
TEST_F(ServiceTest, ANewOfferReplacesTheEarlierOne) {
  auto package = make_package();
  publish("0.1.3", package, sign_release(package, "0.1.3"));
  std::vector<std::uint32_t> rids;
  // Five checks in a row; each offer closes the one before, so only the newest id stays valid.
  for (int i = 0; i < 5; ++i) rids.push_back(call("check", json::object()).value()["rid"].get<std::uint32_t>());
  EXPECT_EQ(host_.resources_.size(), 1u);
  EXPECT_TRUE(host_.resources_.get<ReleaseResource>(rids.back()));

  // One the page tried to install stays for a retry.
  server_->set(kPackagePath, {500, "down"});
  EXPECT_FALSE(call("download_and_install", {{"onEvent", "__CHANNEL__:1"}, {"rid", rids.back()}}).ok());
  auto next = call("check", json::object()).value()["rid"].get<std::uint32_t>();
  EXPECT_TRUE(host_.resources_.get<ReleaseResource>(rids.back()));
  EXPECT_TRUE(host_.resources_.get<ReleaseResource>(next));
  // The release kept for a retry and the newest offer are both held, so the count is 2 rather than
  // 1.
  EXPECT_EQ(host_.resources_.size(), 2u);
}

TEST_F(ServiceTest, AClosedReleaseCannotBeInstalled) {
  auto package = make_package();
  publish("0.1.3", package, sign_release(package, "0.1.3"));
  auto rid = call("check", json::object()).value()["rid"].get<std::uint32_t>();
  // Once the resource is closed, the install lookup fails with an error that contains "not found",
  // and nothing is installed.
  EXPECT_TRUE(host_.resources_.close(rid));
  auto refused = call("download_and_install", {{"onEvent", "__CHANNEL__:1"}, {"rid", rid}});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("not found"), std::string::npos);
  EXPECT_TRUE(untouched());
}

TEST_F(ServiceTest, BadArgumentsAreAnsweredWithoutWork) {
  auto package = make_package();
  publish("0.1.3", package, sign_release(package, "0.1.3"));
  auto rid = call("check", json::object()).value()["rid"];
  // A value with CR LF inside, a name containing a space, and a plain string instead of a pair
  // list are each refused.
  const json bad_calls[] = {
      {{"headers", json::array({json::array({"X-Evil", "a\r\nInjected: 1"})})}},
      {{"headers", json::array({json::array({"Bad Name", "x"})})}},
      {{"headers", "x"}},
  };
  for (const auto& args : bad_calls) EXPECT_FALSE(call("check", args).ok()) << args.dump();
  // The cases are a missing rid, a string rid, a negative rid, a rid of 2^32 (one past the 32-bit
  // range rids use here), a missing onEvent, and a non-string onEvent.
  const json bad_installs[] = {
      {{"onEvent", "__CHANNEL__:1"}},
      {{"onEvent", "__CHANNEL__:1"}, {"rid", "1"}},
      {{"onEvent", "__CHANNEL__:1"}, {"rid", -1}},
      {{"onEvent", "__CHANNEL__:1"}, {"rid", 4294967296ull}},
      {{"rid", rid}},
      {{"onEvent", 5}, {"rid", rid}},
  };
  for (const auto& args : bad_installs) EXPECT_FALSE(call("download_and_install", args).ok()) << args.dump();
  EXPECT_TRUE(untouched());
  // A command the service does not know is not claimed: handle() returns false.
  EXPECT_FALSE(service_->handle({"exit", json::object(), nullptr}, [](CommandResult) {}));
}

TEST_F(ServiceTest, AnUnreadableKeyIsReportedByEveryCall) {
  // init still succeeds with a key that cannot be read, as make_service expects. Both commands
  // then fail with "updater not configured".
  host_.context_.updater.pubkey = "broken";
  service_ = make_service("broken");
  for (const char* command : {"check", "download_and_install"}) {
    auto answer = call(command, json::object());
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find("updater not configured"), std::string::npos) << answer.error();
  }
}

}  // namespace
}  // namespace tamrel::updater
