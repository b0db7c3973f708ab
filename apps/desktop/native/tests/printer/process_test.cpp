// The real tool runner: words stay words, environment overrides, input and output
// through pipes without deadlock, failures by kind, time limits, concurrent runs.

#include "lib/process.hpp"
#include "printer/posix_platform.hpp"

#include "../support/descriptors.hpp"

#include "../support/time_scale.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

namespace tamrel::process {
namespace {

using namespace std::chrono_literals;
using tamrel::test_support::scaled;

using Outcome = tamrel::process::Run;  // inside a test, Run names the test's own method
using Env = std::vector<std::pair<std::string, std::string>>;

Command command(std::string program, std::vector<std::string> args, Env env = {},
                std::optional<std::string> input = std::nullopt) {
  Command c;
  c.program = std::move(program);
  c.args = std::move(args);
  c.env = std::move(env);
  c.input = std::move(input);
  return c;
}

Outcome run(const Command& c) { return SpawnRunner().run(c); }

// What was collected, whichever way the run ended.
const Output& output_of(const Outcome& r) { return r ? r.value() : r.error().output; }
std::string text_of(const Outcome& r) { return r ? std::string() : r.error().text; }

TEST(SpawnRunner, ArgumentsAreSeparateWordsNeverAShell) {
  auto r = run(command("printf", {"[%s]\\n", "a b", "$HOME", "; rm -rf /", "*"}));
  ASSERT_TRUE(r.ok()) << text_of(r);
  EXPECT_EQ(output_of(r).out, "[a b]\n[$HOME]\n[; rm -rf /]\n[*]\n");
  EXPECT_TRUE(output_of(r).success());
}

TEST(SpawnRunner, EnvironmentOverridesReplaceInheritedValues) {
  ::setenv("LANG", "tr_TR.UTF-8", 1);
  auto r = run(command("env", {}, {{"LC_ALL", "C"}, {"LANG", "C"}}));
  ASSERT_TRUE(r.ok()) << text_of(r);
  EXPECT_THAT(output_of(r).out, ::testing::HasSubstr("\nLANG=C\n"));
  EXPECT_THAT(output_of(r).out, ::testing::HasSubstr("LC_ALL=C\n"));
  EXPECT_THAT(output_of(r).out, ::testing::Not(::testing::HasSubstr("tr_TR")));
  EXPECT_THAT(output_of(r).out, ::testing::HasSubstr("PATH="));  // the rest is inherited
}

TEST(SpawnRunner, LargeInputAndOutputFlowAtOnce) {
  std::string data(3 * 1024 * 1024, 'x');
  for (std::size_t i = 0; i < data.size(); i += 7) data[i] = static_cast<char>(i % 256);
  auto r = run(command("cat", {}, {}, data));
  ASSERT_TRUE(r.ok()) << text_of(r);
  EXPECT_EQ(output_of(r).out.size(), data.size());
  EXPECT_TRUE(output_of(r).out == data);
}

TEST(SpawnRunner, WithoutInputTheToolReadsEndOfInput) {
  auto r = run(command("cat", {}));
  ASSERT_TRUE(r.ok()) << text_of(r);
  EXPECT_EQ(output_of(r).out, "");
  EXPECT_TRUE(output_of(r).success());
}

TEST(SpawnRunner, ExitStatusAndStandardErrorAreKept) {
  auto r = run(command("sh", {"-c", "echo out; echo err >&2; exit 3"}));
  ASSERT_TRUE(r.ok()) << text_of(r);
  EXPECT_EQ(output_of(r).out, "out\n");
  EXPECT_EQ(output_of(r).err, "err\n");
  EXPECT_EQ(output_of(r).exit_code, 3);
  EXPECT_FALSE(output_of(r).success());
}

TEST(SpawnRunner, AMissingProgramFailsToStart) {
  for (const char* program : {"tamrel-no-such-tool", "/nonexistent/tool"}) {
    auto r = run(command(program, {}));
    EXPECT_EQ(r.error().kind, Failure::Start) << program;
    EXPECT_EQ(r.error().text, "No such file or directory") << program;
  }
}

TEST(SpawnRunner, AToolThatStopsReadingGivesBrokenPipeNotASignal) {
  auto r = run(command("true", {}, {}, std::string(4 * 1024 * 1024, 'x')));
  EXPECT_EQ(r.error().kind, Failure::Input);
  EXPECT_EQ(r.error().text, "Broken pipe");
  EXPECT_TRUE(output_of(r).exited);  // still waited for
}

TEST(SpawnRunner, TheTimeLimitKillsTheTool) {
  auto slow = command("sleep", {"10"});
  slow.time_limit = 200ms;
  auto started = std::chrono::steady_clock::now();
  auto r = run(slow);
  EXPECT_EQ(r.error().kind, Failure::TimedOut);
  EXPECT_FALSE(output_of(r).exited);
  EXPECT_LT(std::chrono::steady_clock::now() - started, scaled(5s));
}

bool process_is_gone(pid_t pid) {
  // Gone, or a zombie waiting for a parent that is not this test.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  return !stat.good() || text.empty() || (close != std::string::npos && text.substr(close + 2, 1) == "Z");
}

// A tool that closes its output and goes on running is still held to its limit,
// and what it started goes with it.
TEST(SpawnRunner, TheTimeLimitHoldsForAToolThatClosesItsOutput) {
  auto quiet = command("sh", {"-c", "exec >&- 2>&-; sleep 6"});
  quiet.time_limit = 500ms;
  auto begun = std::chrono::steady_clock::now();
  auto ended = run(quiet);
  EXPECT_EQ(ended.error().kind, Failure::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, scaled(2s));

  auto sleeper = command("sh", {"-c", "sleep 30 & echo $!; exec >&- 2>&-; sleep 30"});
  sleeper.time_limit = 500ms;
  auto started = std::chrono::steady_clock::now();
  auto r = run(sleeper);
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(r.error().kind, Failure::TimedOut);
  EXPECT_EQ(r.error().text, "Connection timed out");
  EXPECT_FALSE(output_of(r).success());
  EXPECT_LT(took, scaled(2s));
  EXPECT_GE(took, 450ms);
  pid_t helper = std::stoi(output_of(r).out);
  for (int i = 0; i < 100 && !process_is_gone(helper); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(process_is_gone(helper)) << "the tool's own child outlived its limit";
}

// A tool that ends at once but leaves a helper holding its output open.
TEST(SpawnRunner, AHelperKeepingTheOutputOpenIsEndedAtTheLimit) {
  auto tool = command("sh", {"-c", "sleep 30 & echo started"});
  tool.time_limit = 500ms;
  auto started = std::chrono::steady_clock::now();
  auto r = run(tool);
  EXPECT_LT(std::chrono::steady_clock::now() - started, scaled(2s));
  EXPECT_EQ(output_of(r).out, "started\n");
}

TEST(SpawnRunner, ConcurrentRunsDoNotHoldEachOthersPipes) {
  // A tool that waits for the end of its input finishes only when no other tool
  // started meanwhile has inherited the write end of its pipe.
  std::vector<std::future<Outcome>> runs;
  for (int i = 0; i < 8; ++i) {
    runs.push_back(std::async(std::launch::async, [i] {
      auto c = command("cat", {}, {}, std::string(200000, static_cast<char>('a' + i)));
      c.time_limit = 20s;
      return SpawnRunner().run(c);
    }));
  }
  for (int i = 0; i < 8; ++i) {
    auto r = runs[i].get();
    ASSERT_TRUE(r.ok()) << text_of(r);
    EXPECT_EQ(output_of(r).out, std::string(200000, static_cast<char>('a' + i)));
  }
}

// A file name for one test's notes, removed first.
std::string fresh_file(const std::string& name) {
  auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove(path);
  return path.string();
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SpawnRunner, InheritedStreamsAreTheCallersOwnWithItsProcessGroup) {
  // pkexec asks for the password on the caller's terminal, in the caller's group.
  auto notes = fresh_file("tamrel-inherited");
  auto c = command(
      "sh", {"-c", R"(readlink /proc/$$/fd/2 > "$1"; cut -d' ' -f5 /proc/$$/stat >> "$1"; exit 7)", "sh", notes});
  c.streams = Streams::inherited;
  auto r = run(c);
  ASSERT_TRUE(r.ok()) << text_of(r);
  EXPECT_TRUE(output_of(r).exited);
  EXPECT_EQ(output_of(r).exit_code, 7);
  std::error_code ec;
  auto own_errors = std::filesystem::read_symlink("/proc/self/fd/2", ec).string();
  EXPECT_EQ(lines_of(notes), (std::vector<std::string>{own_errors, std::to_string(::getpgrp())}));
  std::filesystem::remove(notes);

  auto killed = command("sh", {"-c", "kill -TERM $$"});
  killed.streams = Streams::inherited;
  auto k = run(killed);
  ASSERT_TRUE(k.ok()) << text_of(k);
  EXPECT_FALSE(output_of(k).exited);
  EXPECT_EQ(output_of(k).signal, SIGTERM);
}

TEST(Start, StartsTheProgramWithoutWaitingAndAMissingOneSaysWhy) {
  auto notes = fresh_file("tamrel-started");
  auto started = start(command("sh", {"-c", R"(sleep 0.2; echo done > "$1")", "sh", notes}));
  ASSERT_TRUE(started) << started.error();
  EXPECT_TRUE(lines_of(notes).empty()) << "start waited for the program";
  int status = 0;  // the caller reaps it
  ASSERT_EQ(::waitpid(started.value(), &status, 0), started.value());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(lines_of(notes), std::vector<std::string>{"done"});
  std::filesystem::remove(notes);

  auto missing = start(command("/nonexistent/tamrel-program", {}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::strerror(ENOENT));
}

TEST(SpawnRunner, OutputPastTheCapEndsTheToolWithAnError) {
  // The default cap: a tool writing more than it is cut off, not collected whole.
  auto flood = command("head", {"-c", std::to_string(kOutputLimit + 4'000'000), "/dev/zero"});
  flood.time_limit = 60s;
  auto r = run(flood);
  EXPECT_EQ(r.error().kind, Failure::TooMuchOutput) << text_of(r);
  EXPECT_EQ(r.error().text, "output larger than " + std::to_string(kOutputLimit) + " bytes");
  EXPECT_LE(output_of(r).out.size(), kOutputLimit + 65536);

  // A command's own cap counts both streams; output up to it is kept whole.
  struct Case {
    std::string script;
    bool fits;
  };
  for (const auto& [script, fits] : {Case{"head -c 1000 /dev/zero", true}, Case{"head -c 1001 /dev/zero", false},
                                     Case{"head -c 600 /dev/zero; head -c 600 /dev/zero >&2", false}}) {
    auto c = command("sh", {"-c", script});
    c.output_limit = 1000;
    auto capped = run(c);
    EXPECT_EQ(capped.ok(), fits) << script << ": " << text_of(capped);
    if (fits) {
      EXPECT_EQ(output_of(capped).out.size(), 1000U) << script;
    } else {
      EXPECT_EQ(capped.error().kind, Failure::TooMuchOutput) << script;
    }
  }
}

// Whether the process ends (or is a zombie) within limit.
bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
  for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST(SpawnRunner, AfterAFailedWaitNothingIsSignalled) {
  // With SIGCHLD ignored the system reaps the tool itself and the wait fails: the
  // tool's id, and its group's, may then name another process. Here a helper the
  // tool left in its group stands for whoever holds the id now.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
  auto r = run(command("sh", {"-c", "sleep 60 >/dev/null 2>&1 & echo $!"}));
  ::sigaction(SIGCHLD, &previous, nullptr);

  EXPECT_EQ(r.error().kind, Failure::Wait) << text_of(r);
  ASSERT_FALSE(output_of(r).out.empty());
  const pid_t other = std::stoi(output_of(r).out);
  EXPECT_FALSE(ends_within(other, 1500ms)) << "a process group was signalled after the wait failed";
  ::kill(other, SIGKILL);
}

TEST(StartedTools, InheritNoDescriptorOfAFileThePrinterCodeReads) {
  auto fifo = std::filesystem::path(fresh_file("tamrel-fifo"));
  std::optional<std::string> got;
  auto seen = test_support::descriptors_while_reading(
      fifo, "usb-serial", [&](const std::string& path) { got = printer::LocalFiles().read(path); });
  std::filesystem::remove(fifo);
  EXPECT_EQ(seen, std::vector<std::string>{});
  EXPECT_EQ(got, "usb-serial");
}

}  // namespace
}  // namespace tamrel::process
