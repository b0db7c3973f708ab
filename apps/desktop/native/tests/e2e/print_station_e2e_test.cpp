// This computer as its branch's print station in the real window: serving ticked
// and a raw queue chosen in the print settings, then labels sent from a phone (the
// stand-in's phone route) come out of the queue's device byte for byte, are
// finished with the API, and are announced in the window, also after the socket
// was cut.

#include "raw_queue.hpp"

#include <functional>

namespace {

using namespace tamrel::e2e;

const std::string kShop = "7a1f2e3d-4c5b-4a69-9786-000000000001";
const std::string kMerkez = "9c8b7a6d-5e4f-4321-a0b1-000000000001";
const std::string kOrdinary = "7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d01";  // ticket #9001
const std::string kLong = "7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d02";      // ticket #9002

class PrintStationEndToEnd : public RawQueueTest {
 protected:
  // The stand-in's print station state (counters, jobs, sockets, log).
  static json station() { return json::parse(stand_in("GET", "/__test/print-station").text, nullptr, false); }

  // Polls the station state until check answers true; the last state either way.
  static json station_until(const std::function<bool(const json&)>& check, std::chrono::milliseconds limit = 30s) {
    json state;
    until(
        [&] {
          state = station();
          return !state.is_discarded() && check(state);
        },
        limit, 100ms);
    return state;
  }

  // A phone asking for a repair's label, as the demo owner: the answer's status and body.
  static std::pair<int, json> phone_job(const std::string& repair_id) {
    auto token = json::parse(shell_command("curl -s -X POST -H 'apikey: e2e' --data-binary " +
                                           quote(json{{"email", kEmail}, {"password", kPassword}}.dump()) +
                                           " 'http://127.0.0.1:8787/auth/v1/token?grant_type=password'")
                                 .text,
                             nullptr, false);
    auto answer = shell_command("curl -s -w '\\n%{http_code}' -X POST -H 'content-type: application/json' -H " +
                                quote("authorization: Bearer " + token.value("access_token", std::string())) +
                                " --data-binary " + quote(json{{"repairId", repair_id}}.dump()) + " " +
                                quote("http://127.0.0.1:8787/v1/shops/" + kShop + "/print-jobs"));
    auto cut = answer.text.rfind('\n');
    return {std::atoi(answer.text.substr(cut + 1).c_str()), json::parse(answer.text.substr(0, cut), nullptr, false)};
  }

  static std::vector<json> opens(const json& state) {
    std::vector<json> found;
    for (const auto& entry : state["log"]) {
      if (entry["type"] == "open") found.push_back(entry);
    }
    return found;
  }
};

TEST_F(PrintStationEndToEnd, APhoneLabelComesOutOfTheRawQueueOnceAndAgainAfterTheSocketWasCut) {
  // A fresh seed: every branch but Kadıköy free, no jobs.
  stand_in("POST", "/__test/reset");
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  auto program = start_program("data", "print_station.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();
  ASSERT_NO_FATAL_FAILURE(choose_queue_with_the_keyboard(*program, window));

  // Serving ticked with the pointer, then the first open branch chosen with the keyboard.
  auto serve = stage(*program, "serve-point");
  ASSERT_TRUE(serve) << program->out() << program->err();
  ASSERT_EQ(click(window, *serve).status, 0);
  auto branches = stage(*program, "choose-branch");
  ASSERT_TRUE(branches) << program->out() << program->err();
  ASSERT_EQ((*branches)["options"], (json{"—", "Merkez", "Kadıköy", "Bornova"})) << *branches;
  ASSERT_EQ(xdotool(window, "key Down").status, 0);
  auto serving = stage(*program, "serving");
  ASSERT_TRUE(serving) << program->out() << program->err();
  EXPECT_EQ((*serving)["branch"], "Merkez") << *serving;
  EXPECT_EQ((*serving)["panel"], "Telefondan yazdırma açık · Merkez" + queue_) << *serving;

  // WebKit opened the socket with the program's subprotocol and took the free counter.
  auto held = station_until([](const json& s) {
    for (const auto& c : s["counters"]) {
      if (c["branchId"] == kMerkez && c["online"] == true) return true;
    }
    return false;
  });
  auto first_open = opens(held);
  ASSERT_FALSE(first_open.empty()) << held.dump();
  EXPECT_EQ(first_open[0]["protocol"], "tamrel.v1") << first_open[0];
  std::string device_id;
  for (const auto& c : held["counters"]) {
    if (c["branchId"] == kMerkez) device_id = c["deviceId"];
  }
  ASSERT_FALSE(device_id.empty()) << held.dump();
  record_screenshot("real-print-station-serving", window);

  // A phone's label: exactly the hand-written bytes at the queue's device, finished ok.
  auto [status, body] = phone_job(kOrdinary);
  ASSERT_EQ(status, 201) << body;
  auto first = listener_.wait_for(1);
  ASSERT_EQ(first.size(), 1U) << program->out();
  EXPECT_EQ(first[0], kGoldenLabel);
  auto finished =
      station_until([](const json& s) { return s["jobs"].size() == 1 && !s["jobs"][0]["finish"].is_null(); });
  EXPECT_EQ(finished["jobs"][0]["finish"], (json{{"ok", true}})) << finished.dump();
  auto printed = stage(*program, "printed");
  ASSERT_TRUE(printed) << program->out() << program->err();
  EXPECT_EQ((*printed)["toasts"][0], "#9001 etiketi basıldı") << *printed;
  record_screenshot("real-print-station-printed", window);

  // The socket cut without a closing handshake: the program reconnects, and the next label prints once.
  stand_in("POST", "/__test/print-station/drop", json{{"deviceId", device_id}}.dump());
  auto reopened = station_until([](const json& s) { return opens(s).size() >= 2 && !s["sockets"].empty(); });
  ASSERT_GE(opens(reopened).size(), 2U) << reopened.dump();
  auto [again, again_body] = phone_job(kLong);
  ASSERT_EQ(again, 201) << again_body;
  auto both = listener_.wait_for(2);
  ASSERT_EQ(both.size(), 2U) << program->out();
  EXPECT_NE(both[1].find("^FD#9002^FS"), std::string::npos) << both[1];
  auto done = station_until([](const json& s) { return s["jobs"].size() == 2 && !s["jobs"][1]["finish"].is_null(); });
  EXPECT_EQ(done["jobs"][1]["finish"], (json{{"ok", true}})) << done.dump();

  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_EQ((*r)["toasts"], (json{"#9001 etiketi basıldı", "#9002 etiketi basıldı"})) << *r;
  EXPECT_EQ((*r)["stored"]["serveQueue"], true) << *r;
  EXPECT_EQ((*r)["stored"]["queueBranchId"], kMerkez) << *r;
  EXPECT_EQ(listener_.wait_for(3, 1s).size(), 2U) << "no label twice";
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

}  // namespace
