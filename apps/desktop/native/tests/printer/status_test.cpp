// printer_status, list_printers and computer_name against the fake platform.

#include "printer/status.hpp"
#include "fakes.hpp"
#include "printer/cups.hpp"
#include "printer/texts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tamrel::printer {
namespace {

using ::testing::ElementsAre;
using testing::FakePlatform;
using namespace std::chrono_literals;

// kReady, an empty optional, is what status_of returns when it finds nothing wrong. kOffline is a
// plain string because the rows compare it against an optional result.
const std::optional<std::string> kReady;
const std::string kOffline(texts::kOffline);
// The USB listing lives under this directory in the fake file system, and status_of searches it
// for a queue's USB printer.
constexpr const char* kUsb = "/sys/bus/usb/devices";

// usb_device adds one listed directory with product, serial and idVendor files. Each file ends in
// a newline, as read from sysfs, so the matching depends on status_of trimming them. The vendor
// value is the same for every device.
void usb_device(FakePlatform& f, const std::string& dir, const std::string& product, const std::string& serial) {
  f.files.folders[kUsb].push_back(dir);
  f.files.files[std::string(kUsb) + "/" + dir + "/product"] = product + "\n";
  f.files.files[std::string(kUsb) + "/" + dir + "/serial"] = serial + "\n";
  f.files.files[std::string(kUsb) + "/" + dir + "/idVendor"] = "0a5f\n";
}

// With two resolved addresses, only the first is tried, with a 1500 ms limit, and no byte is sent
// to the printer.
TEST(NetworkStatus, ConnectsWithinOneAndAHalfSecondsAndSendsNothing) {
  FakePlatform f;
  f.network.hosts = {1, 2};
  EXPECT_EQ(status_of(f.platform, {PrintTarget::Kind::Network, "10.0.0.5"}), kReady);
  EXPECT_THAT(f.network.tried, ElementsAre(1));
  EXPECT_THAT(f.network.limits, ElementsAre(1500ms));
  EXPECT_EQ(f.network.received, "");
}

// A failed resolution or an empty address list gives the address-not-found sentence with the host
// appended, even when the host is empty. A refused connection gives the offline sentence.
TEST(NetworkStatus, ProblemsHaveTheirTexts) {
  struct Case {
    std::string host;
    std::function<void(testing::FakeNetwork&)> arrange;
    std::string problem;
  };
  const Case cases[] = {
      {"nowhere", [](auto& n) { n.resolve_fails = true; }, "Yazıcı adresi bulunamadı: nowhere"},
      {"", [](auto& n) { n.resolve_fails = true; }, "Yazıcı adresi bulunamadı: "},
      {"empty", [](auto& n) { n.hosts.clear(); }, "Yazıcı adresi bulunamadı: empty"},
      {"off", [](auto& n) { n.refuse = {1}; }, kOffline},
  };
  for (const auto& c : cases) {
    FakePlatform f;
    c.arrange(f.network);
    EXPECT_EQ(status_of(f.platform, {PrintTarget::Kind::Network, c.host}), c.problem) << c.host;
  }
}

// Names refused by is_bad_queue_name get kBadName before any lpstat runs; the empty call log shows
// that no tool was started.
TEST(QueueStatus, BadNamesAreReportedWithoutATool) {
  for (const char* name : {"", " ", "-h"}) {
    FakePlatform f;
    EXPECT_EQ(status_of(f.platform, {PrintTarget::Kind::System, name}), std::string(texts::kBadName));
    EXPECT_TRUE(f.tools.calls.empty());
  }
}

// lpstat -p is read first, and a paused queue is reported whatever its device. Then lpstat -v is
// read: a non-USB device is ready. A USB device's key must match a listed device's serial or
// product: S1 matches 1-1, while S9 and ZD888 match nothing and give offline. An empty serial key,
// a missing USB listing, or an unknown queue with empty output all give ready.
TEST(QueueStatus, ChecksTheQueueThenItsUsbPrinter) {
  struct Case {
    const char* what;
    const char* lpstat_p;
    const char* lpstat_v;
    bool usb_listed;  // is /sys/bus/usb/devices there at all
    std::optional<std::string> problem;
  };
  const char* idle = "printer Z is idle.  enabled since Thu\n";
  const Case cases[] = {
      {"paused", "printer Z disabled since Thu -\n\tPaused\n", "device for Z: usb://Zebra/ZD220?serial=S1\n", true,
       std::string(texts::kPaused)},
      {"network queue", idle, "device for Z: socket://10.0.0.5:9100\n", true, kReady},
      {"usb serial present", idle, "device for Z: usb://Zebra/ZD220?serial=S1&interface=0\n", true, kReady},
      {"usb serial missing", idle, "device for Z: usb://Zebra/ZD220?serial=S9\n", true, kOffline},
      {"usb model present", idle, "device for Z: usb://Zebra%20Technologies/ZTC%20GK420d\n", true, kReady},
      {"usb model missing", idle, "device for Z: usb://Zebra/ZD888\n", true, kOffline},
      {"empty serial", idle, "device for Z: usb://Zebra/ZD220?serial=\n", true, kReady},
      {"no usb listing", idle, "device for Z: usb://Zebra/ZD220?serial=S9\n", false, kReady},
      {"unknown queue", "", "", true, kReady},
  };
  for (const auto& c : cases) {
    FakePlatform f;
    f.tools.on("lpstat -p Z", c.lpstat_p);
    f.tools.on("lpstat -v Z", c.lpstat_v);
    // When usb_listed is false, the fake has no USB folder at all, and status_of then reports
    // ready instead of offline.
    if (c.usb_listed) {
      f.files.folders[kUsb] = {};
      usb_device(f, "1-1", "ZTC GK420d", "S1");
      // The interface directory with empty product and serial is listed beside the real device in
      // every listed case.
      usb_device(f, "1-1:1.0", "", "");
    }
    EXPECT_EQ(status_of(f.platform, {PrintTarget::Kind::System, "Z"}), c.problem) << c.what;
  }
}

// With nothing scripted, every tool fails to start, and status_of reports ready rather than
// passing the failure on.
TEST(QueueStatus, ToolsThatCannotStartReportNoProblem) {
  FakePlatform f;  // no tool answers at all
  EXPECT_EQ(status_of(f.platform, {PrintTarget::Kind::System, "Z"}), kReady);
}

// queue_names splits the lpstat -e text into lines, trims each one (including "\r"), drops blank
// lines, replaces invalid bytes lossily and keeps the tool's order.
TEST(ListPrinters, NamesComeBackTrimmedInTheToolsOrder) {
  FakePlatform f;
  f.tools.on("lpstat -e", "Zebra\r\n\n  Kasa_Yazicisi  \nA\xFF\n\n");
  auto names = queue_names(f.platform);
  ASSERT_TRUE(names.ok());
  EXPECT_THAT(names.value(), ElementsAre("Zebra", "Kasa_Yazicisi", "A\xEF\xBF\xBD"));
  // The first call's environment must set LC_ALL and then LANG to C, in that order.
  EXPECT_EQ(f.tools.calls.at(0).command.env,
            (std::vector<std::pair<std::string, std::string>>{{"LC_ALL", "C"}, {"LANG", "C"}}));
}

// An exit status of 1 with a message on standard error still gives an ok, empty list. A tool that
// cannot start gives an error: "lpstat: " followed by the start failure's text.
TEST(ListPrinters, FailingToolGivesAnEmptyListAndAMissingOneAnError) {
  FakePlatform f;
  f.tools.on("lpstat -e", [](const process::Command&) {
    return testing::ScriptedTools::said("", "lpstat: No destinations added.\n", 1);
  });
  auto names = queue_names(f.platform);
  ASSERT_TRUE(names.ok());
  EXPECT_TRUE(names.value().empty());

  FakePlatform g;
  auto missing = queue_names(g.platform);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "lpstat: No such file or directory");
}

// shown_computer_name tries PRETTY_HOSTNAME from /etc/machine-info, then the platform's host name
// trimmed, then /etc/hostname trimmed, and finally returns "".
TEST(ComputerName, PrettyNameThenHostNameThenNothing) {
  FakePlatform f;
  f.files.files["/etc/machine-info"] = "PRETTY_HOSTNAME=\"Tezgâh Bilgisayarı\"\n";
  EXPECT_EQ(shown_computer_name(f.platform), "Tezgâh Bilgisayarı");

  f.files.files["/etc/machine-info"] = "ICON_NAME=computer-desktop\n";
  f.host = " kasa-1\n";
  EXPECT_EQ(shown_computer_name(f.platform), "kasa-1");

  f.host = std::nullopt;
  f.files.files["/etc/hostname"] = "depo\n";
  EXPECT_EQ(shown_computer_name(f.platform), "depo");

  // Clearing the files removes both machine-info and hostname, and host is already nullopt, so
  // nothing remains to read.
  f.files.files.clear();
  EXPECT_EQ(shown_computer_name(f.platform), "");
}

}  // namespace
}  // namespace tamrel::printer
