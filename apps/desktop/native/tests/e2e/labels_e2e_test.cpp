// Repair labels from the real window: a raw queue of a private CUPS scheduler (its
// own folder, socket and spool) whose device is a socket listener of this test.
// What reaches the listener is compared with a label written out by hand,
// never with the page's own output.

#include "raw_queue.hpp"

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

using namespace tamrel::e2e;

const std::string kQueue = "TamrelLabel";
const std::string kInvoke = TAMREL_INVOKE;

const std::string kPausedSentence = "Yazıcı bu bilgisayarda durdurulmuş. Ayarlar → Yazıcılar'dan devam ettirin.";

using LabelsEndToEnd = RawQueueTest;

TEST_F(LabelsEndToEnd, CtrlPPutsTheRepairLabelOnARawQueueByteForByteAndAPausedQueueIsNamed) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "label_queue.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  ASSERT_NO_FATAL_FAILURE(choose_queue_with_the_keyboard(*program, window));

  // "Test etiketi bas", pressed with the pointer, sends the roll's test label.
  auto test_button = stage(*program, "queue-chosen");
  ASSERT_TRUE(test_button) << program->out() << program->err();
  record_screenshot("real-print-settings-queue", window);
  ASSERT_EQ(click(window, *test_button).status, 0);
  auto first = listener_.wait_for(1);
  ASSERT_EQ(first.size(), 1U) << program->out();
  EXPECT_TRUE(first[0].starts_with("^XA\n^CI28\n^MTD\n^MD0\n^PW464\n^LL320\n")) << first[0];
  EXPECT_NE(first[0].find("^FDTamrel test 58×40 mm^FS"), std::string::npos) << first[0];
  EXPECT_TRUE(first[0].ends_with("\n^XZ")) << first[0];

  // Ctrl+P anywhere on the detail: exactly the label, nothing more.
  auto ready = stage(*program, "menu-ready");
  ASSERT_TRUE(ready) << program->out() << program->err();
  EXPECT_EQ((*ready)["tested"], "Yazıcıya gönderildi.") << *ready;
  ASSERT_EQ(xdotool(window, "key ctrl+p").status, 0);
  auto second = listener_.wait_for(2);
  ASSERT_EQ(second.size(), 2U) << program->out();
  EXPECT_EQ(second[1], kGoldenLabel);
  auto printed = stage(*program, "printed");
  ASSERT_TRUE(printed) << program->out() << program->err();
  EXPECT_EQ((*printed)["printed"], "Yazıcıya gönderildi.") << *printed;

  // The queue paused on this computer: the program says so, and no job is left behind.
  ASSERT_EQ(cups("cupsdisable " + kQueue).status, 0);
  ASSERT_EQ(xdotool(window, "key ctrl+p").status, 0);
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_EQ((*r)["paused"], kPausedSentence) << *r;
  EXPECT_EQ((*r)["chosen"], kQueue) << *r;
  EXPECT_EQ((*r)["status"], "Bağlı") << *r;
  EXPECT_EQ((*r)["stored"]["target"], (json{{"kind", "system"}, {"name", kQueue}})) << *r;
  EXPECT_EQ(cups("lpstat -o " + kQueue).text, "");
  EXPECT_EQ(listener_.wait_for(3, 500ms).size(), 2U);
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

TEST_F(LabelsEndToEnd, InDialogModeCtrlPOpensTheSystemPrintDialogAndNothingReachesTheQueue) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "label_dialog.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  ASSERT_NO_FATAL_FAILURE(choose_queue_with_the_keyboard(*program, window));
  auto ready = stage(*program, "menu-ready");
  ASSERT_TRUE(ready) << program->out() << program->err();
  ASSERT_EQ((*ready)["chosen"], kQueue) << *ready;
  ASSERT_EQ((*ready)["dialogMode"], true) << *ready;

  ASSERT_EQ(xdotool(window, "key ctrl+p").status, 0);
  // The system print dialog: a second visible window of the program.
  const auto print_dialog = [] {
    std::string first;
    std::istringstream found(shell_command("xdotool search --onlyvisible --name '^(Print|Yazdır)$'").text);
    std::getline(found, first);
    return first;
  };
  std::string dialog;
  until([&] { return !(dialog = print_dialog()).empty(); }, 60s, 100ms);
  ASSERT_FALSE(dialog.empty()) << "no print dialog: " << program->out() << program->err();
  record_screenshot("real-label-print-dialog");
  ASSERT_EQ(shell_command("xdotool windowfocus --sync " + dialog + " key Escape").status, 0);
  EXPECT_TRUE(until([&] { return print_dialog().empty(); }, 30s, 100ms)) << "the print dialog stayed open after Escape";

  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_EQ((*r)["printCalls"], 1) << *r;
  EXPECT_TRUE((*r)["line"].is_null()) << *r;
  EXPECT_NE((*r)["printed"].get<std::string>().find("#9001"), std::string::npos) << *r;
  // Nothing went to the queue: no job, finished or waiting, and no connection.
  EXPECT_EQ(cups("lpstat -W all -o " + kQueue).text, "");
  EXPECT_TRUE(listener_.wait_for(1, 1s).empty());
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

using Clock = std::chrono::steady_clock;

double median_ms(std::vector<Clock::duration> times) {
  std::sort(times.begin(), times.end());
  auto middle = times.size() / 2;
  auto value = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  return std::chrono::duration<double, std::milli>(value).count();
}

// A benchmark, run by apps/desktop/native/bench/real_window_bench.sh: Ctrl+P in the
// real window to the label's last byte at the printer, for a raw queue and for a
// network printer on 127.0.0.1:9100, beside tamrel-invoke's print_raw of the same
// bytes. It prints medians; nothing is held against a limit.
TEST_F(LabelsEndToEnd, DISABLED_BenchCtrlPToTheLabelsLastByte) {
  constexpr std::size_t kRounds = 20;
  Listener network(9100);
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "label_bench.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  ASSERT_EQ(xdotool(window, "").status, 0);

  std::map<std::string, std::vector<Clock::duration>> figures;
  auto measure = [&](const std::string& name, Listener& printer, const std::function<void(std::size_t)>& send) {
    for (std::size_t round = 1; round <= kRounds; ++round) {
      auto before = printer.last_bytes().size();
      auto started = Clock::now();
      send(round);
      auto got = printer.wait_for(before + 1);
      ASSERT_GT(got.size(), before) << name << " round " << round << program->out();
      EXPECT_EQ(got[before], kGoldenLabel) << name;
      figures[name].push_back(printer.last_bytes()[before] - started);
    }
  };
  for (auto [target, printer] : {std::pair<std::string, Listener*>{"system", &listener_}, {"network", &network}}) {
    ASSERT_TRUE(stage(*program, target + "-ready")) << program->out() << program->err();
    measure("Ctrl+P, " + target, *printer, [&](std::size_t round) {
      shell_command("xdotool key ctrl+p");
      // The next press only once the page has finished this one.
      if (!stage(*program, target + "-" + std::to_string(round))) ADD_FAILURE() << program->out();
    });
  }
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_EQ(quit(*program, window), 0) << program->err();

  const json system = {{"kind", "system"}, {"name", kQueue}};
  const json host = {{"kind", "network"}, {"host", "127.0.0.1"}};
  for (auto [target, printer, name] :
       {std::tuple{system, &listener_, "system"}, std::tuple{host, &network, "network"}}) {
    auto args = json{{"target", target}, {"data", kGoldenLabel}}.dump();
    measure(std::string("tamrel-invoke print_raw, ") + name, *printer, [&](std::size_t) {
      auto sent =
          shell_command("CUPS_SERVER=" + quote(cups_server_) + " " + quote(kInvoke) + " print_raw " + quote(args));
      if (sent.status != 0) ADD_FAILURE() << sent.text;
    });
  }
  std::cout << "label: " << kGoldenLabel.size() << " bytes; medians of " << kRounds
            << " rounds, from the key (or the call) to the last byte at the printer\n";
  for (const auto& [name, times] : figures) std::printf("  %-34s %8.1f ms\n", name.c_str(), median_ms(times));
}

}  // namespace
