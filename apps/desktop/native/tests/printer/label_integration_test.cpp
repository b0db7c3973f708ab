// Printing against a real CUPS scheduler and real sockets. The scheduler is the one
// named by CUPS_SERVER, or a private one this test starts with
// scripts/testenv/cupsd.sh; without cupsd the tests are skipped. Printers are raw
// queues whose device is a socket listener owned by the test.

#include "lib/process.hpp"
#include "printer/posix_platform.hpp"
#include "printer/printer.hpp"
#include "printer/texts.hpp"

#include "../support/listener.hpp"
#include "../support/needs.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace tamrel::printer {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A printer that never hangs up does not hold a test beyond 20 s.
class Listener : public test_support::Listener {
 public:
  // Port 0 lets the system pick a free port. A fixed port may fail to bind, which bound() reports.
  explicit Listener(int port = 0) : test_support::Listener(port, std::chrono::seconds(20)) {}
};

// A loopback port with nothing listening on it.
int closed_port() {
  // Binds to port 0 so the kernel picks a free loopback port, reads that port back, then closes
  // the socket. Nothing is left listening, so connections to it are refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t size = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Runs a program in the C locale so tool messages come out in English, with a 30 s limit.
process::Output tool(const std::string& program, std::vector<std::string> args) {
  process::Command c;
  c.program = program;
  c.args = std::move(args);
  c.env = {{"LC_ALL", "C"}, {"LANG", "C"}};
  c.time_limit = 30s;
  auto ran = process::SpawnRunner().run(c);
  // When the run fails, the output held in the failure is returned instead. Callers get an exit
  // code and stderr either way.
  return ran ? std::move(ran).value() : std::move(ran).error().output;
}

class LabelPrinting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A scheduler named in CUPS_SERVER is used as it is. own_folder_ stays empty, so
    // TearDownTestSuite stops nothing.
    if (const char* server = std::getenv("CUPS_SERVER"); server != nullptr && *server != '\0') {
      server_ = server;
      return;
    }
    // command -v looks for cupsd on PATH; failing that, the usual sbin location is tried.
    if (tool("sh", {"-c", "command -v cupsd || test -x /usr/sbin/cupsd"}).exit_code != 0) {
      skip_reason_ = "cupsd is not installed";
      return;
    }
    // mkdtemp rewrites XXXXXX in place, so the template must be a writable array.
    char folder[] = "/tmp/tamrel-cups.XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
      skip_reason_ = "no temporary folder";
      return;
    }
    ::chmod(folder, 0755);  // the backends run as user lp
    own_folder_ = folder;
    // The script's stdout, trimmed, is taken as the address of the new scheduler.
    auto started = tool(kCupsdScript, {"start", own_folder_ + "/cups"});
    if (!started.success()) {
      skip_reason_ = "the private cupsd did not start: " + started.err;
      return;
    }
    server_ = std::string(utf8_trimmed(started.out));
    ::setenv("CUPS_SERVER", server_.c_str(), 1);
  }
  static void TearDownTestSuite() {
    // Only a scheduler this suite started itself is stopped, and only then is its folder removed.
    if (own_folder_.empty()) return;
    (void)tool(kCupsdScript, {"stop", own_folder_ + "/cups"});
    std::error_code ignored;
    fs::remove_all(own_folder_, ignored);
  }
  void SetUp() override {
    // Any early return in SetUpTestSuite leaves server_ empty, and its reason is reported here for
    // each test.
    if (server_.empty()) TAMREL_MISSING() << skip_reason_;
  }
  void TearDown() override {
    // Deletes every queue the test made, even when the test failed partway.
    for (const auto& q : queues_) (void)tool("lpadmin", {"-x", q});
  }

  static std::string utf8_trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

  // A raw queue named uniquely for this run.
  std::string add_queue(const std::string& device_uri, bool enabled = true) {
    // The pid and a counter keep names apart: the second queue of process 4242 is tamrel_4242_1.
    std::string name = "tamrel_" + std::to_string(::getpid()) + "_" + std::to_string(queues_.size());
    auto made = tool("lpadmin", {"-p", name, "-E", "-v", device_uri, "-o", "printer-is-shared=false"});
    EXPECT_TRUE(made.success()) << made.err;
    queues_.push_back(name);
    // The queue is created enabled and then disabled, so it exists but is paused.
    if (!enabled) {
      EXPECT_TRUE(tool("cupsdisable", {name}).success());
    }
    return name;
  }

  // With -W all, completed and cancelled jobs are listed too, not only pending ones.
  static std::string jobs_of(const std::string& queue) { return tool("lpstat", {"-W", "all", "-o", queue}).out; }

  static inline const std::string kCupsdScript = TAMREL_CUPSD_SCRIPT;
  static inline std::string server_;
  static inline std::string skip_reason_;
  static inline std::string own_folder_;
  std::vector<std::string> queues_;
};

// Holds multi-byte UTF-8 letters and ends in CRLF. An exact comparison at the device shows that no
// byte was re-encoded or trimmed.
const std::string kLabel = "^XA^CI28^FO20,20^A0N,30,30^FDŞişli Tamir — İMEI 35693803564380^FS^XZ\r\n";

TEST_F(LabelPrinting, ARawQueueDeliversTheExactBytes) {
  Listener printer;
  auto queue = add_queue(printer.uri());
  auto answer = print_raw({PrintTarget::Kind::System, queue}, kLabel);
  ASSERT_TRUE(answer.ok()) << answer.error();
  // A successful print answers with a null value.
  EXPECT_EQ(answer.value(), nullptr);
  auto got = printer.wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], kLabel);
  // A null status means the queue reports no problem.
  EXPECT_EQ(printer_status({PrintTarget::Kind::System, queue}).value(), nullptr);
  auto names = list_printers();
  ASSERT_TRUE(names.ok());
  EXPECT_THAT(names.value().get<std::vector<std::string>>(), ::testing::Contains(queue));
}

TEST_F(LabelPrinting, APausedQueueGetsNoJob) {
  Listener printer;
  auto queue = add_queue(printer.uri(), /*enabled=*/false);
  auto answer = print_raw({PrintTarget::Kind::System, queue}, kLabel);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), texts::kPaused);
  // With -W all, an empty list shows that no job was made at all, not even one that later
  // completed.
  EXPECT_EQ(jobs_of(queue), "");
  EXPECT_EQ(printer_status({PrintTarget::Kind::System, queue}).value(), std::string(texts::kPaused));
}

TEST_F(LabelPrinting, AnUnknownQueueAnswersWithCupsOwnError) {
  auto answer = print_raw({PrintTarget::Kind::System, "tamrel_no_such_queue"}, kLabel);
  ASSERT_FALSE(answer.ok());
  // CUPS's own lp message is kept after the Turkish prefix.
  EXPECT_THAT(answer.error(), StartsWith("Yazdırılamadı: lp: "));
  EXPECT_THAT(answer.error(), HasSubstr("does not exist"));
  EXPECT_EQ(printer_status({PrintTarget::Kind::System, "tamrel_no_such_queue"}).value(), nullptr);
}

TEST_F(LabelPrinting, TwoPrintsAtOnceBothLand) {
  Listener printer;
  auto queue = add_queue(printer.uri());
  // Both prints run on their own threads at the same time. The listener must collect two separate
  // connections.
  auto first = std::async(std::launch::async, [&] { return print_raw({PrintTarget::Kind::System, queue}, "A1"); });
  auto second = std::async(std::launch::async, [&] { return print_raw({PrintTarget::Kind::System, queue}, "B2"); });
  auto a = first.get();
  auto b = second.get();
  EXPECT_TRUE(a.ok()) << a.error();
  EXPECT_TRUE(b.ok()) << b.error();
  auto got = printer.wait_for(2);
  EXPECT_THAT(got, ::testing::UnorderedElementsAre("A1", "B2"));
}

TEST_F(LabelPrinting, TheInvokeToolPrintsThroughTheRealBridge) {
  Listener printer;
  auto queue = add_queue(printer.uri());
  nlohmann::json args = {{"target", {{"kind", "system"}, {"name", queue}}}, {"data", kLabel}};
  // Runs the bridge's command-line program, which prints "ok" followed by the JSON result.
  auto run = tool(TAMREL_INVOKE, {"print_raw", args.dump()});
  EXPECT_EQ(run.out, "ok null\n") << run.err;
  auto got = printer.wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], kLabel);
}

// Takes about 15 s: the job is followed until the time limit, then cancelled.
TEST_F(LabelPrinting, AQueueWhoseDeviceRefusesIsCancelledAsOffline) {
  // The device's port refuses connections, so the socket backend cannot deliver and the job stays
  // queued until the tracking limit.
  auto queue = add_queue("socket://127.0.0.1:" + std::to_string(closed_port()));
  auto started = std::chrono::steady_clock::now();
  auto answer = print_raw({PrintTarget::Kind::System, queue}, kLabel);
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), texts::kOffline);
  // 15 s is the tracking limit that print_raw waits out before cancelling.
  EXPECT_GE(took, 15s);
  // Plain lpstat -o lists only pending jobs. jobs_of below still shows the cancelled one.
  EXPECT_EQ(tool("lpstat", {"-o", queue}).out, "");  // no longer queued
  auto listed = jobs_of(queue);
  ASSERT_THAT(listed, StartsWith(queue + "-"));
  // The job id is the first field, up to a blank or tab, such as "tamrel_4242_0-3".
  auto job = listed.substr(0, listed.find_first_of(" \t"));
  EXPECT_EQ(CupsJobStates().end_of(queue, job), JobEnd::NotCompleted);
}

TEST_F(LabelPrinting, NetworkTargetsWriteStraightToPort9100) {
  const PrintTarget loopback{PrintTarget::Kind::Network, "127.0.0.1"};
  {
    Listener printer(9100);  // the port is fixed, so the stand-in printer must sit there
    if (!printer.bound()) TAMREL_MISSING() << "port 9100 on loopback is in use";
    EXPECT_EQ(printer_status(loopback).value(), nullptr);
    auto answer = print_raw(loopback, kLabel);
    ASSERT_TRUE(answer.ok()) << answer.error();
    auto got = printer.wait_for(2);
    ASSERT_EQ(got.size(), 2u);
    // Two connections arrive: one from the status check, one from the print.
    EXPECT_THAT(got, ::testing::UnorderedElementsAre("", kLabel));  // the status check sends nothing
  }
  // The listener's scope has ended, so the same port now refuses.
  auto refused = print_raw(loopback, kLabel);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Yazıcıya bağlanılamadı (127.0.0.1): Connection refused");
  EXPECT_EQ(printer_status(loopback).value(), std::string(texts::kOffline));
  EXPECT_EQ(printer_status({PrintTarget::Kind::Network, "no-such-host.invalid"}).value(),
            "Yazıcı adresi bulunamadı: no-such-host.invalid");
}

}  // namespace
}  // namespace tamrel::printer
