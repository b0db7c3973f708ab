// print_now against the fake platform: the size limit, the network path's texts,
// and the CUPS path with its pre-check, lp, and the tracking loop on a fake clock.

#include "printer/print_path.hpp"
#include "fakes.hpp"
#include "printer/texts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tamrel::printer {
namespace {

using ::testing::ElementsAre;
using testing::FakePlatform;
using testing::ScriptedTools;
using namespace std::chrono_literals;

// kQueue takes the CUPS path and kHost the direct network path.
const PrintTarget kQueue{PrintTarget::Kind::System, "Zebra"};
const PrintTarget kHost{PrintTarget::Kind::Network, "printer.local"};
// The shape lpstat -p prints for a ready queue. kLpSaid carries the job id Zebra-7.
const char* kIdle = "printer Zebra is idle.  enabled since Thu\n";
const char* kLpSaid = "request id is Zebra-7 (0 file(s))\n";

// Maps success to "<ok>", so an unexpected success shows up readably in EXPECT_EQ.
std::string error_of(const Result<void>& r) { return r.ok() ? "<ok>" : r.error(); }

// A queue that is ready, with a job that stays listed `looks` times before it leaves.
void script_ready_queue(FakePlatform& f, int looks) {
  // Scripts every tool the CUPS path runs: the pre-check, the device lookup, lp, cancel and the
  // job listing.
  f.tools.on("lpstat -p Zebra", kIdle);
  f.tools.on("lpstat -v Zebra", "device for Zebra: socket://10.0.0.5:9100\n");
  f.tools.on("lp ", kLpSaid);
  f.tools.on("cancel ", "");
  // A shared_ptr keeps one count across copies of the handler. With looks = 2 the job is listed
  // twice, and the third look finds it gone.
  auto remaining = std::make_shared<int>(looks);
  f.tools.on("lpstat -o Zebra", [remaining](const process::Command&) {
    // The post-decrement tests the count before lowering it, so exactly `looks` answers list the
    // job.
    if ((*remaining)-- > 0) return ScriptedTools::said("Zebra-7   root  1024   Thu Dec 17 2026\n");
    return ScriptedTools::said("");
  });
}

TEST(PrintSize, LimitCountsUtf8Bytes) {
  const std::string two_byte = "\xC5\x9E";  // Ş
  struct Case {
    std::string data;
    bool fits;
  };
  // The limit is 65536 bytes. The pairs on each side of it, counted in bytes and in letters, show
  // that UTF-8 bytes are counted, not characters.
  const Case cases[] = {
      {std::string(65536, 'A'), true},
      {std::string(65537, 'A'), false},
      {std::string(65534, 'A') + two_byte, true},   // 65,536 bytes, 65,535 letters
      {std::string(65535, 'A') + two_byte, false},  // 65,537 bytes, 65,536 letters
  };
  // Each case is tried on both paths. The scripted queue and the default network both succeed, so
  // only the size decides.
  for (const auto& target : {kQueue, kHost}) {
    for (const auto& c : cases) {
      FakePlatform f;
      script_ready_queue(f, 0);
      auto printed = print_now(f.platform, target, c.data);
      if (c.fits) {
        EXPECT_TRUE(printed.ok()) << error_of(printed);
      } else {
        EXPECT_EQ(error_of(printed), texts::kTooLarge);
        // Oversized data is rejected before any tool runs or any connection is tried.
        EXPECT_TRUE(f.tools.calls.empty());
        EXPECT_TRUE(f.network.tried.empty());
      }
    }
  }
}

TEST(NetworkPrint, SendsTheBytesToTheFirstAddressOnly) {
  FakePlatform f;
  f.network.hosts = {1, 2};
  ASSERT_TRUE(print_now(f.platform, kHost, "^XA^XZ").ok());
  EXPECT_EQ(f.network.received, "^XA^XZ");
  EXPECT_THAT(f.network.tried, ElementsAre(1));
  // Connecting is limited to 5 s.
  EXPECT_THAT(f.network.limits, ElementsAre(5000ms));
}

TEST(NetworkPrint, FailuresHaveTheirTexts) {
  struct Case {
    const char* what;
    std::function<void(testing::FakeNetwork&)> arrange;
    const char* error;
  };
  const Case cases[] = {
      {"unresolvable", [](auto& n) { n.resolve_fails = true; }, "Yazıcı adresi geçersiz: printer.local"},
      {"no address", [](auto& n) { n.hosts.clear(); }, "Yazıcı adresi bulunamadı: printer.local"},
      {"first refuses, second would not",
       [](auto& n) {
         n.hosts = {1, 2};
         n.refuse = {1};
       },
       "Yazıcıya bağlanılamadı (printer.local): Connection refused"},
      {"write fails", [](auto& n) { n.write_error = "Connection timed out"; },
       "Yazıcıya gönderilemedi: Connection timed out"},
  };
  for (const auto& c : cases) {
    FakePlatform f;
    c.arrange(f.network);
    EXPECT_EQ(error_of(print_now(f.platform, kHost, "x")), c.error) << c.what;
    // There is at most one connection attempt in every case: a refused first address is not
    // retried on the second.
    EXPECT_LE(f.network.tried.size(), 1u) << c.what;
  }
}

TEST(QueuePrint, BadNamesNeverReachATool) {
  // Empty, blank-only and leading-hyphen names are all rejected with kBadName before any tool
  // runs.
  for (const char* name : {"", "   ", "-d", "-oraw"}) {
    FakePlatform f;
    EXPECT_EQ(error_of(print_now(f.platform, {PrintTarget::Kind::System, name}, "x")), texts::kBadName) << name;
    EXPECT_TRUE(f.tools.calls.empty()) << name;
  }
  FakePlatform f;  // a hyphen after a leading blank passes, and the name goes as given
  (void)print_now(f.platform, {PrintTarget::Kind::System, " -x"}, "x");
  ASSERT_FALSE(f.tools.calls.empty());
  // The first call is the lpstat -p pre-check, and it gets the name untrimmed.
  EXPECT_EQ(f.tools.calls.front().command.args, (std::vector<std::string>{"-p", " -x"}));
}

TEST(QueuePrint, APausedQueueIsNeverSentTo) {
  FakePlatform f;
  f.tools.on("lpstat -p Zebra", "printer Zebra disabled since Thu -\n\tPaused\n");
  EXPECT_EQ(error_of(print_now(f.platform, kQueue, "x")), texts::kPaused);
  EXPECT_EQ(f.tools.count("lp "), 0);
}

TEST(QueuePrint, LpGetsTheRawJobWithCLocaleAndTheDataOnItsInput) {
  FakePlatform f;
  script_ready_queue(f, 0);
  ASSERT_TRUE(print_now(f.platform, kQueue, "^XA^FDŞ^FS^XZ").ok());
  // The order is fixed: calls 0 and 1 are lpstat -p and lpstat -v, and call 2 is lp.
  const auto& lp = f.tools.calls.at(2);
  EXPECT_EQ(lp.command.program, "lp");
  EXPECT_EQ(lp.command.args, (std::vector<std::string>{"-d", "Zebra", "-o", "raw"}));
  EXPECT_EQ(lp.command.input, "^XA^FDŞ^FS^XZ");
  using Env = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(lp.command.env, (Env{{"LC_ALL", "C"}, {"LANG", "C"}}));
  for (const auto& call : f.tools.calls) EXPECT_EQ(call.command.env, (Env{{"LC_ALL", "C"}, {"LANG", "C"}}));
  // Once the job has left the queue, its end is asked for by the full id.
  EXPECT_THAT(f.jobs.asked, ElementsAre("Zebra-7"));
}

TEST(QueuePrint, LpFailuresHaveTheirTexts) {
  struct Case {
    process::Run run;
    const char* error;
  };
  // Each kind of failure gets its own text. A start failure is prefixed with the program name; an
  // input failure keeps its text alone. A non-zero exit gives "Yazdırılamadı: " plus stderr
  // trimmed of blanks, and the invalid byte 0xFF becomes U+FFFD, which is EF BF BD in UTF-8.
  const process::Run no_start = fail(process::RunError{process::Failure::Start, "No such file or directory", {}});
  const process::Run broken_input = fail(process::RunError{process::Failure::Input, "Broken pipe", {}});
  const Case cases[] = {
      {no_start, "lp: No such file or directory"},
      {broken_input, "Broken pipe"},
      {ScriptedTools::said("", "  lp: Error - The printer or class does not exist.\n", 1),
       "Yazdırılamadı: lp: Error - The printer or class does not exist."},
      {ScriptedTools::said("", "lp: \xFF bozuk\n", 1), "Yazdırılamadı: lp: \xEF\xBF\xBD bozuk"},
  };
  for (const auto& c : cases) {
    FakePlatform f;
    f.tools.on("lpstat -p Zebra", kIdle);
    f.tools.on("lpstat -v Zebra", "");
    // Capturing c by reference is sound because print_now finishes within the same iteration.
    f.tools.on("lp ", [&](const process::Command&) { return c.run; });
    EXPECT_EQ(error_of(print_now(f.platform, kQueue, "x")), c.error);
    // After a failed lp, the job is never tracked.
    EXPECT_EQ(f.tools.count("lpstat -o"), 0);
  }
}

TEST(QueuePrint, WithoutAJobIdThereIsNothingToFollow) {
  FakePlatform g;
  g.tools.on("lpstat -p Zebra", kIdle);
  g.tools.on("lpstat -v Zebra", "");
  // lp's output has no "request id is" line, so there is no id, and the print counts as done
  // without tracking.
  g.tools.on("lp ", "queued\n");
  EXPECT_TRUE(print_now(g.platform, kQueue, "x").ok());
  EXPECT_EQ(g.tools.count("lpstat -o"), 0);
  EXPECT_TRUE(g.jobs.asked.empty());
}

// With looks = 2 the job is listed at 400 and 800 ms and is gone at 1200 ms.
TEST(Tracking, FirstLookComes400msAfterLpThenEvery400ms) {
  FakePlatform f;
  script_ready_queue(f, 2);
  ASSERT_TRUE(print_now(f.platform, kQueue, "x").ok());
  std::vector<std::chrono::milliseconds> looks;
  for (const auto& c : f.tools.calls) {
    if (c.line == "lpstat -o Zebra") looks.push_back(c.at);
  }
  EXPECT_THAT(looks, ElementsAre(400ms, 800ms, 1200ms));
  EXPECT_EQ(f.tools.count("cancel"), 0);
  // While queued, the queue is checked for problems after each look.
  EXPECT_EQ(f.tools.count("lpstat -p Zebra"), 1 + 2);
}

TEST(Tracking, AJobStillQueuedAt15sIsCancelledAsOffline) {
  FakePlatform f;
  script_ready_queue(f, 1000);
  EXPECT_EQ(error_of(print_now(f.platform, kQueue, "x")), texts::kOffline);
  // Looks come every 400 ms. 15000 ms is 37.5 steps, so the 38th look, at 15200 ms, is the first
  // at or past the limit.
  EXPECT_EQ(f.clock.elapsed(), 15200ms);  // the first check at or past 15 s
  EXPECT_EQ(f.tools.count("lpstat -o Zebra"), 38);
  ASSERT_EQ(f.tools.calls.back().line, "cancel Zebra-7");
  EXPECT_EQ(f.tools.count("cancel"), 1);
  // A cancelled job's end is never asked for.
  EXPECT_TRUE(f.jobs.asked.empty());
}

// No tool may hang the print or the window: lp, lpstat and cancel each run with a limit.
TEST(Tracking, EveryToolRunsWithItsTimeLimit) {
  FakePlatform f;
  script_ready_queue(f, 1000);
  (void)print_now(f.platform, kQueue, "x");
  ASSERT_EQ(f.tools.calls.back().line, "cancel Zebra-7");
  for (const auto& call : f.tools.calls) {
    const auto& program = call.command.program;
    // lp gets 30 s, while lpstat and cancel get 5 s each.
    auto expected = program == "lp" ? 30'000ms : 5'000ms;
    EXPECT_EQ(call.command.time_limit, std::optional<std::chrono::milliseconds>(expected)) << call.line;
  }
}

TEST(Tracking, AProblemAppearingMidwayCancelsWithItsText) {
  FakePlatform f;
  auto looks = std::make_shared<int>(0);
  // Call 1 is the pre-check and calls 2 and 3 follow the looks at 400 and 800 ms. Call 4, after
  // the look at 1200 ms, reports the printer not connected.
  f.tools.on("lpstat -p Zebra", [looks](const process::Command&) {
    // Ready for the pre-check and the first two looks, then the printer drops off.
    return ScriptedTools::said(++*looks <= 3 ? kIdle : "printer Zebra is idle.\n\tThe printer is not connected.\n");
  });
  script_ready_queue(f, 1000);
  EXPECT_EQ(error_of(print_now(f.platform, kQueue, "x")), texts::kOffline);
  EXPECT_EQ(f.clock.elapsed(), 1200ms);
  EXPECT_EQ(f.tools.calls.back().line, "cancel Zebra-7");

  FakePlatform g;
  auto seen = std::make_shared<int>(0);
  g.tools.on("lpstat -p Zebra", [seen](const process::Command&) {
    // The first problem check after a look, at 400 ms, already shows the queue paused.
    return ScriptedTools::said(++*seen == 1 ? kIdle : "printer Zebra disabled since Thu -\n\tPaused\n");
  });
  script_ready_queue(g, 1000);
  EXPECT_EQ(error_of(print_now(g.platform, kQueue, "x")), texts::kPaused);
  EXPECT_EQ(g.tools.calls.back().line, "cancel Zebra-7");
}

TEST(Tracking, AJobThatLeftWithoutCompletingIsReported) {
  FakePlatform f;
  script_ready_queue(f, 1);
  f.jobs.end = JobEnd::NotCompleted;
  EXPECT_EQ(error_of(print_now(f.platform, kQueue, "x")), texts::kNotPrinted);
  EXPECT_EQ(f.tools.count("cancel"), 0);  // it has already left the queue
}

TEST(Tracking, LpstatThatCannotStartCountsAsLeftTheQueue) {
  FakePlatform f;
  // No "lpstat -o" handler is scripted, so the listing fails to start. One look is enough to treat
  // the job as gone and ask for its end.
  f.tools.on("lpstat -p Zebra", kIdle);
  f.tools.on("lpstat -v Zebra", "");
  f.tools.on("lp ", kLpSaid);
  ASSERT_TRUE(print_now(f.platform, kQueue, "x").ok());
  EXPECT_EQ(f.tools.count("lpstat -o"), 1);
  EXPECT_THAT(f.jobs.asked, ElementsAre("Zebra-7"));
}

TEST(Tracking, OnlyTheWholeJobIdCountsAsQueued) {
  // Another job, Zebra-71, stays queued; ours (Zebra-7) has left.
  FakePlatform g;
  g.tools.on("lpstat -p Zebra", kIdle);
  g.tools.on("lpstat -v Zebra", "");
  g.tools.on("lp ", kLpSaid);
  // "Zebra-71" begins with "Zebra-7", but only a whole-id match counts. So one look is enough.
  g.tools.on("lpstat -o Zebra", "Zebra-71  root  1024  Thu\n");
  ASSERT_TRUE(print_now(g.platform, kQueue, "x").ok());
  EXPECT_EQ(g.tools.count("lpstat -o"), 1);
}

}  // namespace
}  // namespace tamrel::printer
