/*
 * Tests the channel the shell uses to stream messages back to a page. parse_channel_arg reads a
 * callback id from a JSON string tagged "__CHANNEL__:". ShellChannelSender hands each send and end
 * to the main thread, which turns it into a delivery script. delivery_script has to keep message
 * text inside one JSON string literal.
 */
#include "shell/channel.hpp"

#include "fakes.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace tamrel::shell {
namespace {

TEST(ChannelArg, ReadsTheCallbackId) {
  EXPECT_EQ(parse_channel_arg("__CHANNEL__:42"), 42U);
  EXPECT_EQ(parse_channel_arg("__CHANNEL__:0"), 0U);
  // Refused: an empty id, trailing characters, a sign, another prefix, values that are not
  // strings, and an id too large for the result type.
  for (auto bad : {nlohmann::json("__CHANNEL__:"), nlohmann::json("__CHANNEL__:4x"), nlohmann::json("__CHANNEL__:-1"),
                   nlohmann::json("CHANNEL:4"), nlohmann::json(42), nlohmann::json(nullptr),
                   nlohmann::json("__CHANNEL__:99999999999999999999999")}) {
    EXPECT_FALSE(parse_channel_arg(bad).has_value()) << bad;
  }
}

TEST(ShellChannelSender, DeliversOnTheMainThreadInSendOrder) {
  testing::QueueMainThread main;
  std::vector<std::string> scripts;
  // The sender carries callback id 7 and posts to the queue, so the scripts appear only when the
  // test drains it.
  ShellChannelSender sender(
      7, [&](const std::string& s) { scripts.push_back(s); }, main);

  std::thread worker([&] {
    sender.send(0, {{"event", "Started"}, {"data", {{"contentLength", 10}}}});
    sender.send(1, {{"event", "Progress"}, {"data", {{"chunkLength", 10}}}});
    sender.end(2);
  });
  worker.join();
  EXPECT_TRUE(scripts.empty());  // nothing runs off the main thread
  // drain runs the three queued tasks in the order they were posted. Each script carries the
  // channel id and its index, with object keys in sorted order. The end message is
  // {"end":true,"index":2} and has no message body.
  EXPECT_EQ(main.drain(), 3U);
  ASSERT_EQ(scripts.size(), 3U);
  EXPECT_EQ(
      scripts[0],
      R"(window.__SHELL_BRIDGE__&&window.__SHELL_BRIDGE__.__deliver(7,{"index":0,"message":{"data":{"contentLength":10},"event":"Started"}}))");
  EXPECT_EQ(scripts[2], R"(window.__SHELL_BRIDGE__&&window.__SHELL_BRIDGE__.__deliver(7,{"end":true,"index":2}))");
}

TEST(ShellChannelSender, TextsCannotBreakOutOfTheScript) {
  auto script = delivery_script(1, {{"message", "\"); alert(1); (\"\u2028</script>\xff"}});
  // The payload stays one JSON string literal (quotes escaped, broken UTF-8 replaced).
  auto payload = script.substr(script.find(',') + 1);
  payload.pop_back();
  auto parsed = nlohmann::json::parse(payload);
  EXPECT_EQ(parsed["message"].get<std::string>().substr(0, 14), "\"); alert(1); ");
}

}  // namespace
}  // namespace tamrel::shell
