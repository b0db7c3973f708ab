#pragma once
// A label printer for the real-program tests: a raw queue of a private CUPS
// scheduler (its own folder, socket and spool) whose device is a socket listener of
// the test, which keeps every byte each connection sent.

#include "../support/listener.hpp"
#include "harness.hpp"

#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tamrel::e2e {

inline const std::string kCupsdSh = TAMREL_CUPSD_SH;

// The ordinary print fixture (#9001) on the default roll, 58 × 40 mm at 203 dpi,
// written out by hand.
inline const std::string kGoldenLabel =
    "^XA\n^CI28\n^MTD\n^MD0\n^PW464\n^LL320\n^LH0,0\n^LS0\n^LT0\n^PON\n^PMN\n^LRN\n"
    "^FO9,45^BQN,2,5^FDMA,TAMREL:R:7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d01^FS\n"
    "^FO183,19^A0N,39,39^FB151,1,0,L^FH^FD#9001^FS\n"
    "^FO334,29^A0N,23,23^FB118,1,0,L^FH^FD6 Oca^FS\n"
    "^FO183,75^A0N,28,28^FB269,1,0,L^FH^FDAyşe Yılmaz^FS\n"
    "^FO183,115^A0N,23,23^FB269,2,0,L^FH^FDApple iPhone 13 128 GB^FS\n"
    "^FO183,181^A0N,23,23^FB269,1,0,L^FH^FDEkran kırık +1^FS\n"
    "^FO183,275^A0N,19,19^FB269,1,0,L^FH^FDTekno GSM^FS\n"
    "^XZ";

using test_support::Listener;

// A program test with a raw queue `queue_` of a private scheduler whose device is `listener_`.
class RawQueueTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* tool : {"cupsd", "lpadmin", "lpstat", "cupsdisable"}) {
      if (!have_tool(tool) && !fs::exists(std::string("/usr/sbin/") + tool)) TAMREL_MISSING() << "needs " << tool;
    }
    // Backends run as user lp and must reach the spool: a world-searchable folder.
    char tmpl[] = "/tmp/tamrel-e2e-cups.XXXXXX";
    cups_dir_ = mkdtemp(tmpl);
    fs::permissions(cups_dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                   fs::perms::group_read | fs::perms::others_read);
    auto started = shell_command(quote(kCupsdSh) + " start " + quote((cups_dir_ / "cups").string()));
    ASSERT_EQ(started.status, 0) << started.text;
    std::istringstream lines(started.text);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("/")) cups_server_ = line;
    }
    ASSERT_FALSE(cups_server_.empty()) << started.text;
    program_env_["CUPS_SERVER"] = cups_server_;
    auto added = cups("lpadmin -p " + queue_ + " -E -v " + listener_.uri() + " -o printer-is-shared=false");
    ASSERT_EQ(added.status, 0) << added.text;
  }
  void TearDown() override {
    if (!cups_dir_.empty()) {
      shell_command(quote(kCupsdSh) + " stop " + quote((cups_dir_ / "cups").string()));
      std::error_code ignored;
      fs::remove_all(cups_dir_, ignored);
    }
    ProgramTest::TearDown();
  }

  // A CUPS tool against the private scheduler.
  [[nodiscard]] Output cups(const std::string& command) const {
    auto tool = command.substr(0, command.find(' '));
    auto path = have_tool(tool) ? tool : "/usr/sbin/" + tool;
    return shell_command("CUPS_SERVER=" + quote(cups_server_) + " LC_ALL=C LANG=C " + path +
                         command.substr(tool.size()));
  }

  // Chooses the queue in the printer select the probe has focused: the one queue
  // comes right after "Yazıcı seçin".
  void choose_queue_with_the_keyboard(const Child& program, const std::string& window) {
    auto options = stage(program, "choose-queue");
    ASSERT_TRUE(options) << program.out() << program.err();
    ASSERT_EQ((*options)["options"], (json{"", queue_, "__network__"})) << *options;
    ASSERT_EQ(xdotool(window, "key Down").status, 0);
  }

  std::string queue_ = "TamrelLabel";
  Listener listener_;
  fs::path cups_dir_;
  std::string cups_server_;
};

}  // namespace tamrel::e2e
