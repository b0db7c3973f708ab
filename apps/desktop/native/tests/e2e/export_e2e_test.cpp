// The shop's workbook saved by the real program into the Downloads folder that the
// desktop's user-dirs.dirs names (here the Turkish "İndirilenler"), a second save
// beside the first under a numbered name, the file manager asked to show it, and a
// stalled download cancelled without a trace; Ctrl+N on the till's screen.

#include "harness.hpp"

#include <ctime>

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

// A benchmark, run by apps/desktop/native/bench/real_window_bench.sh: a 10 MB export
// in the real window from the click to "Dosya kaydedildi.", with the window's
// longest gap between painted frames meanwhile. It prints; nothing is held against a limit.
TEST_F(ExportEndToEnd, DISABLED_BenchATenMegabyteExport) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  armed_ = true;
  auto sized = stand_in("POST", "/__test/config", R"({"exportMinBytes":10485760})");
  ASSERT_NE(sized.text.find("\"exportMinBytes\":10485760"), std::string::npos) << sized.text;
  auto program = start_program("data", "export_bench.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  for (int round = 1; round <= 3; ++round) {
    auto start = stage(*program, "start-" + std::to_string(round), 120s);
    ASSERT_TRUE(start) << program->out() << program->err();
    ASSERT_EQ(click(window, *start).status, 0);
  }
  auto r = result_of(*program, 600s);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_EQ(quit(*program, window), 0) << program->err();
  std::cout << "10 MB export in the real window, click to \"Dosya kaydedildi.\":\n";
  for (const auto& run : (*r)["runs"]) {
    auto size = run["path"].is_string() ? fs::file_size(run["path"].get<std::string>()) : 0;
    std::printf("  %8s ms, longest frame gap %5s ms, %ju bytes saved\n", run["ms"].dump().c_str(),
                run["longestFrameGapMs"].dump().c_str(), static_cast<std::uintmax_t>(size));
  }
}

}  // namespace
