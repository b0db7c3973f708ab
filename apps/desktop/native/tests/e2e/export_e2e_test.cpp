// The shop's workbook saved by the real program into the Downloads folder that the
// desktop's user-dirs.dirs names (here the Turkish "İndirilenler"), a second save
// beside the first under a numbered name, the file manager asked to show it, and a
// stalled download cancelled without a trace; Ctrl+N on the till's screen.

#include "harness.hpp"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

namespace {

using namespace tamrel::e2e;

// The file name of an export made on the UTC day of t.
std::string export_name(std::time_t t) {
  char day[16];
  std::tm utc{};
  gmtime_r(&t, &utc);
  std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
  return std::string("tamrel-") + day;
}

// The sheet names of a workbook, read by a real reader (openpyxl), or the reader's complaint.
std::string sheets_of(const fs::path& file) {
  auto read = shell_command(
      "/usr/bin/python3 -c 'import sys, openpyxl; print(\",\".join(openpyxl.load_workbook(sys.argv[1], "
      "read_only=True).sheetnames))' " +
      quote(file.string()));
  return read.status == 0 ? read.text.substr(0, read.text.find('\n')) : "reader failed: " + read.text;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class ExportEndToEnd : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto home = work_ / "home";
    downloads_ = home / "İndirilenler";
    fs::create_directories(downloads_);
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by the desktop\n"
                                                          "XDG_DESKTOP_DIR=\"$HOME/Masaüstü\"\n"
                                                          "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n";
    program_env_["XDG_CONFIG_HOME"] = (home / ".config").string();
  }
  void TearDown() override {
    if (armed_) stand_in("POST", "/__test/config", R"({"exportStallAfter":null,"exportMinBytes":0})");
    ProgramTest::TearDown();
  }

  fs::path downloads_;
  bool armed_ = false;
};

TEST_F(ExportEndToEnd, TwoExportsLandInTheTurkishDownloadsFolderAndACancelledStallLeavesNothing) {
  if (shell_command("/usr/bin/python3 -c 'import openpyxl'").status != 0) TAMREL_MISSING() << "needs python3-openpyxl";
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  const auto day_before = export_name(std::time(nullptr));
  auto program = start_program("data", "export_folder.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();

  for (const char* round : {"start-first", "start-second"}) {
    auto start = stage(*program, round, 90s);
    ASSERT_TRUE(start) << round << program->out() << program->err();
    ASSERT_EQ(click(window, *start).status, 0);
  }
  auto reveal = stage(*program, "reveal", 120s);
  ASSERT_TRUE(reveal) << program->out() << program->err();
  record_screenshot("real-export-done", window);
  ASSERT_EQ(click(window, *reveal).status, 0);

  // The third download stalls after its first bytes; the user gives up on it.
  auto start = stage(*program, "start-stalled");
  ASSERT_TRUE(start) << program->out() << program->err();
  ASSERT_EQ(stand_in("GET", "/__test/requests").status, 0);
  armed_ = true;
  auto armed = stand_in("POST", "/__test/config", R"({"exportStallAfter":4096})");
  ASSERT_NE(armed.text.find("\"exportStallAfter\":4096"), std::string::npos) << armed.text;
  ASSERT_EQ(click(window, *start).status, 0);
  auto stalled = stage(*program, "stalled");
  ASSERT_TRUE(stalled) << program->out() << program->err();
  record_screenshot("real-export-running", window);
  ASSERT_EQ(click(window, *stalled).status, 0);

  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  const auto day_after = export_name(std::time(nullptr));
  ASSERT_EQ((*r)["paths"].size(), 2U) << *r;
  auto first = fs::path((*r)["paths"][0].get<std::string>());
  auto second = fs::path((*r)["paths"][1].get<std::string>());
  // Named by the UTC day (the run may cross midnight), the second numbered beside the first.
  auto stem = first.stem().string();
  EXPECT_TRUE(stem == day_before || stem == day_after) << first;
  EXPECT_EQ(first, downloads_ / (stem + ".xlsx"));
  EXPECT_EQ(second, downloads_ / (stem + " (2).xlsx"));
  const std::string sheets = "Kişiler,Cihazlar,Alımlar,Satışlar,Servisler,Ödemeler";
  EXPECT_EQ(sheets_of(first), sheets);
  EXPECT_EQ(sheets_of(second), sheets);
  EXPECT_EQ(slurp(first), slurp(second)) << "the same shop's workbook, saved twice";

  // "Klasörde göster" asks the file manager for the second file.
  EXPECT_EQ(program->lines_starting("REVEAL "), std::vector<std::string>{second.string()}) << program->out();
  EXPECT_EQ((*r)["revealClicks"], 1);

  // The cancelled download: back to the first state with no failure, nothing saved,
  // and the stand-in saw the client hang up.
  EXPECT_NE((*r)["stalled"].get<std::string>().find("KB"), std::string::npos) << *r;
  EXPECT_EQ((*r)["afterCancel"], (json{{"firstState", true}, {"open", true}, {"failure", nullptr}, {"saved", nullptr}}))
      << *r;
  EXPECT_EQ(names_in(downloads_), (std::set<std::string>{first.filename().string(), second.filename().string()}));
  auto log = json::parse(stand_in("GET", "/__test/requests").text, nullptr, false);
  ASSERT_TRUE(log.is_object()) << log;
  std::vector<json> exports;
  for (const auto& request : log["requests"]) {
    if (request.value("path", "").find("/export") != std::string::npos) exports.push_back(request);
  }
  ASSERT_GE(exports.size(), 3U) << log;
  EXPECT_EQ(exports.back().value("cut", false), true) << exports.back();
  EXPECT_EQ(exports[exports.size() - 2].value("cut", false), false) << exports[exports.size() - 2];
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

TEST_F(ExportEndToEnd, CtrlNOnTheTillsScreenOpensTheEntryForm) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "money_new.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  auto ready = stage(*program, "money-ready");
  ASSERT_TRUE(ready) << program->out() << program->err();
  ASSERT_EQ((*ready)["dialogs"], 0) << *ready;
  ASSERT_EQ(xdotool(window, "key ctrl+n").status, 0);
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_EQ((*r)["title"], "Gelir / Gider") << *r;
  EXPECT_EQ((*r)["path"], "/money") << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

// The proportional memory (PSS, bytes) of a process and everything it started.
std::uint64_t tree_memory(pid_t root) {
  std::map<pid_t, std::vector<pid_t>> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    children[parent].push_back(static_cast<pid_t>(std::stol(name)));
  }
  std::uint64_t total = 0;
  std::vector<pid_t> todo{root};
  while (!todo.empty()) {
    pid_t pid = todo.back();
    todo.pop_back();
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string key; rollup >> key;) {
      std::uint64_t kb = 0;
      if (key == "Pss:" && rollup >> kb) total += kb * 1024;
      rollup.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    for (pid_t child : children[pid]) todo.push_back(child);
  }
  return total;
}

// The highest tree_memory() seen while it runs, sampled every 25 ms.
class PeakMemory {
 public:
  explicit PeakMemory(pid_t root)
      : sampler_([this, root] {
          while (!done_) {
            peak_ = std::max(peak_.load(), tree_memory(root));
            std::this_thread::sleep_for(25ms);
          }
        }) {}
  ~PeakMemory() { stop(); }
  PeakMemory(const PeakMemory&) = delete;
  PeakMemory& operator=(const PeakMemory&) = delete;
  std::uint64_t stop() {
    done_ = true;
    if (sampler_.joinable()) sampler_.join();
    return peak_;
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<std::uint64_t> peak_{0};
  std::thread sampler_;
};

std::uint64_t median(std::vector<std::uint64_t> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// A benchmark, run by apps/desktop/native/bench/real_window_bench.sh: three 10 MB
// exports and one of 50 MB in the real window, each from the click to "Dosya
// kaydedildi.", with the window's longest gap between painted frames, the process
// tree's peak memory above what it held just before the click, and the same
// download made alone. It prints the figures beside their goals; nothing fails on them.
TEST_F(ExportEndToEnd, DISABLED_BenchATenMegabyteExport) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  armed_ = true;
  auto sized = stand_in("POST", "/__test/config", R"({"exportMinBytes":10485760})");
  ASSERT_NE(sized.text.find("\"exportMinBytes\":10485760"), std::string::npos) << sized.text;
  auto program = start_program("data", "export_bench.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  std::vector<std::uint64_t> above_idle;
  for (int round = 1; round <= 4; ++round) {
    auto start = stage(*program, "start-" + std::to_string(round), 180s);
    ASSERT_TRUE(start) << program->out() << program->err();
    if (round == 4) {
      auto larger = stand_in("POST", "/__test/config", R"({"exportMinBytes":52428800})");
      ASSERT_NE(larger.text.find("\"exportMinBytes\":52428800"), std::string::npos) << larger.text;
    }
    std::this_thread::sleep_for(500ms);  // the dialog settles before idle is taken
    const auto idle = tree_memory(program->pid());
    PeakMemory peak(program->pid());
    ASSERT_EQ(click(window, *start).status, 0);
    ASSERT_TRUE(stage(*program, "saved-" + std::to_string(round), 300s)) << program->out() << program->err();
    const auto highest = peak.stop();
    above_idle.push_back(highest > idle ? highest - idle : 0);
  }
  auto r = result_of(*program, 120s);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_EQ(quit(*program, window), 0) << program->err();

  auto mb = [](std::uint64_t bytes) { return static_cast<double>(bytes) / (1 << 20); };
  std::vector<std::uint64_t> alone;
  for (const auto& run : (*r)["alone"]) alone.push_back(run["ms"].get<std::uint64_t>());
  std::vector<std::uint64_t> ten_ms;
  std::cout << "Export in the real window, click to \"Dosya kaydedildi.\" (goals: longest frame gap <= 250 ms, "
               "click to saved <= 1.5x the download alone, peak memory <= 3x the file above idle):\n";
  for (std::size_t i = 0; i < (*r)["runs"].size(); ++i) {
    const auto& run = (*r)["runs"][i];
    auto size = run["path"].is_string() ? fs::file_size(run["path"].get<std::string>()) : 0;
    if (i < 3 && run["ms"].is_number()) ten_ms.push_back(run["ms"].get<std::uint64_t>());
    std::printf("  %s: %8s ms, longest frame gap %5s ms, peak %6.1f MB above idle (%.1fx the file), %ju bytes saved\n",
                i < 3 ? "10 MB" : "50 MB", run["ms"].dump().c_str(), run["longestFrameGapMs"].dump().c_str(),
                mb(above_idle[i]), size > 0 ? static_cast<double>(above_idle[i]) / static_cast<double>(size) : 0.0,
                static_cast<std::uintmax_t>(size));
    std::printf("         phases (ms): %s\n", run["phases"].dump().c_str());
  }
  std::printf("  10 MB download alone (fetch and read, nothing saved): %s ms; median %ju ms\n",
              (*r)["alone"].dump().c_str(), static_cast<std::uintmax_t>(median(alone)));
  if (median(alone) > 0) {
    std::printf("  10 MB click to saved, median %ju ms = %.2fx the download alone\n",
                static_cast<std::uintmax_t>(median(ten_ms)),
                static_cast<double>(median(ten_ms)) / static_cast<double>(median(alone)));
  }
}

}  // namespace
