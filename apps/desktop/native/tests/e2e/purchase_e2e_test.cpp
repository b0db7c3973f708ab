// A second-hand device bought in the real window, its IMEIs checked at e-Devlet
// through the program's own relay. The host is the shell's test host whose relay
// goes over the test transport (edevlet_test_relay.cpp) to the loopback TLS server
// below, which answers under the service's real host name from the stand-in's
// scenario table. The stand-in records the checks and the purchase.

#include "harness.hpp"

#include "edevlet/relay_config.hpp"
#include "tls_test_server.hpp"

#include <mutex>

namespace {

using namespace tamrel::e2e;
using tamrel::testing::Reply;
using tamrel::testing::SeenRequest;
using tamrel::testing::TlsTestServer;

const std::string kScenarioFile = TAMREL_EDEVLET_SCENARIOS;
const std::string kTwoSteps = "356938035640029";
const std::string kStolen = "356938035640193";
const std::string kFailing = "356938035640136";  // e-Devlet answers 500
const std::string kPortalPage = "https://www.turkiye.gov.tr/imei-sorgulama";
const std::string kTeknoShop = "/v1/shops/7a1f2e3d-4c5b-4a69-9786-000000000001";

std::map<std::string, std::string> query_of(const std::string& target) {
  std::map<std::string, std::string> query;
  auto at = target.find('?');
  std::istringstream pairs(at == std::string::npos ? "" : target.substr(at + 1));
  for (std::string pair; std::getline(pairs, pair, '&');) {
    auto eq = pair.find('=');
    query[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
  }
  return query;
}

// Plays the scenario table as the service would: a lookup's first request starts
// its IMEI's steps over, each later one ("async=1") takes the next, the last repeating.
class ScenarioPlayer {
 public:
  ScenarioPlayer() : table_(nlohmann::ordered_json::parse(slurp(kScenarioFile))) {}

  Reply answer(const SeenRequest& request) {
    std::lock_guard lock(mutex_);
    arrivals_.push_back(std::chrono::steady_clock::now());
    auto query = query_of(request.target);
    const auto& scenarios = table_["scenarios"];
    auto imei = query["txtImei"];
    Reply reply;
    reply.headers = {{"content-type", "application/json; charset=utf-8"}};
    if (!scenarios.contains(imei)) {
      reply.body = R"({"TURKIYESESSIONID":"none","return":false,"login":0})";
      return reply;
    }
    int index = query["async"] == "1" ? position_[imei] + 1 : 0;
    position_[imei] = index;
    const auto& steps = scenarios[imei]["steps"];
    const auto& step = steps[std::min<std::size_t>(static_cast<std::size_t>(index), steps.size() - 1)];
    reply.status = step["status"].get<int>();
    if (step.contains("body"))
      reply.body = step["body"].dump();
    else if (step.contains("bodyBytes"))
      reply.body = std::string(step["bodyBytes"].get<std::size_t>(), 'x');
    else
      reply.body = step.value("bodyText", "");
    reply.delay = std::chrono::milliseconds(step.value("delayMs", 0));
    return reply;
  }

  [[nodiscard]] std::vector<std::chrono::steady_clock::time_point> arrivals() const {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }

 private:
  nlohmann::ordered_json table_;
  std::map<std::string, int> position_;
  std::vector<std::chrono::steady_clock::time_point> arrivals_;
  mutable std::mutex mutex_;
};

class PurchaseEndToEnd : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!have_tool("xclip")) TAMREL_MISSING() << "needs xclip to read the clipboard";
    edevlet_ = std::make_unique<TlsTestServer>(std::string(tamrel::edevlet::kMobileApiHost),
                                               [this](const SeenRequest& request) { return player_.answer(request); });
    host_ = TAMREL_EDEVLET_HOST;
    program_env_["TAMREL_E2E_CA"] = edevlet_->ca_file();
    program_env_["TAMREL_E2E_CONNECT_TO"] = edevlet_->connect_to();
    stand_in("DELETE", "/__test/requests");
  }

  // The requests the loopback service saw for one IMEI.
  [[nodiscard]] std::vector<SeenRequest> lookups_of(const std::string& imei) const {
    std::vector<SeenRequest> found;
    for (const auto& request : edevlet_->requests()) {
      if (query_of(request.target)["txtImei"] == imei) found.push_back(request);
    }
    return found;
  }

  // Types an IMEI into the field the page focused for this stage and leaves it.
  void type_imei(const Child& program, const std::string& window, const std::string& name, const std::string& imei) {
    ASSERT_TRUE(stage(program, name)) << name << program.out() << program.err();
    ASSERT_EQ(xdotool(window, "type --delay 20 " + imei).status, 0);
    ASSERT_EQ(xdotool(window, "key Tab").status, 0);
  }

  // The stand-in's logged requests to a path, in order.
  static std::vector<json> logged(const std::string& method, const std::string& path) {
    auto log = json::parse(stand_in("GET", "/__test/requests").text, nullptr, false);
    std::vector<json> found;
    if (!log.is_object()) return found;
    for (const auto& request : log["requests"]) {
      if (request.value("method", "") == method && request.value("path", "") == path) found.push_back(request);
    }
    return found;
  }

  ScenarioPlayer player_;
  std::unique_ptr<TlsTestServer> edevlet_;
};

TEST_F(PurchaseEndToEnd, ARegisteredDeviceIsBoughtAStolenOneIsBarredAndAFailedCheckOpensEDevletByHand) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  shell_command("printf before | xclip -selection clipboard >/dev/null");
  auto program = start_program("data", "purchase.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();

  // IMEI 1: two requests through the relay, the second polling with the first answer's session.
  ASSERT_NO_FATAL_FAILURE(type_imei(*program, window, "imei-1", kTwoSteps));
  auto registered = stage(*program, "registered");
  ASSERT_TRUE(registered) << program->out() << program->err();
  EXPECT_EQ((*registered)["row"]["shown"], "✓ Kayıtlı") << *registered;
  auto two_steps = lookups_of(kTwoSteps);
  ASSERT_EQ(two_steps.size(), 2U);
  const std::string query = "/api.php?p=imei-sorgulama&txtImei=" + kTwoSteps;
  EXPECT_EQ(two_steps[0].target, query);
  EXPECT_FALSE(two_steps[0].header("cookie")) << *two_steps[0].header("cookie");
  EXPECT_EQ(two_steps[1].target, query + "&async=1");
  EXPECT_EQ(two_steps[1].header("cookie").value_or(""), "TURKIYESESSIONID=s3ss10n_A-1");
  auto arrivals = player_.arrivals();
  std::cout << "e-Devlet two-step lookup in the real window: " << (*registered)["lookupMs"]
            << " ms from the IMEI typed to \"✓ Kayıtlı\"; floor: one 900 ms pause and two answers (requests "
            << std::chrono::duration_cast<std::chrono::milliseconds>(arrivals.at(1) - arrivals.at(0)).count()
            << " ms apart)\n";

  // IMEI 2 reported stolen: the block shows and saving is barred.
  ASSERT_NO_FATAL_FAILURE(type_imei(*program, window, "imei-2", kStolen));
  for (const std::string scheme : {"light", "dark"}) {
    auto stolen = stage(*program, "stolen-" + scheme);
    ASSERT_TRUE(stolen) << program->out() << program->err();
    EXPECT_EQ((*stolen)["block"], "Çalıntı/kayıp bildirimi olan cihaz alınamaz.") << *stolen;
    EXPECT_EQ((*stolen)["saveDisabled"], true) << *stolen;
    EXPECT_EQ((*stolen)["rows"].size(), 2U) << *stolen;
    record_screenshot("real-device-purchase-stolen-" + scheme, window);
    ASSERT_EQ(xdotool(window, "key F8").status, 0);
  }

  // IMEI 2 replaced by one e-Devlet cannot answer: "e-Devlet’i aç", pressed with the
  // pointer, puts the IMEI on the clipboard and opens the portal's page.
  ASSERT_NO_FATAL_FAILURE(type_imei(*program, window, "imei-2-again", kFailing));
  auto manual = stage(*program, "manual");
  ASSERT_TRUE(manual) << program->out() << program->err();
  ASSERT_EQ(click(window, *manual).status, 0);
  auto copied = stage(*program, "copied");
  ASSERT_TRUE(copied) << program->out() << program->err();
  // Read while the program still owns the selection.
  EXPECT_EQ(shell_command("xclip -o -selection clipboard").text, kFailing);
  EXPECT_EQ((*copied)["hint"],
            "IMEI kopyalandı. e-Devlet’te yapıştırıp sorgulayın, gördüğünüz sonucu burada işaretleyin.")
      << *copied;
  ASSERT_EQ(xdotool(window, "key F8").status, 0);

  // Saved with IMEI 1 alone: the page lands on the new device.
  auto save = stage(*program, "save");
  ASSERT_TRUE(save) << program->out() << program->err();
  record_screenshot("real-device-purchase-ready", window);
  ASSERT_EQ(click(window, *save).status, 0);
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  ASSERT_TRUE((*r)["landed"].is_string()) << *r;
  // Once the stolen IMEI was replaced, nothing of it is left on the screen.
  EXPECT_TRUE((*r)["afterStolen"]["block"].is_null()) << *r;
  for (const auto& row : (*r)["afterStolen"]["rows"]) EXPECT_NE(row["imei"], kStolen) << *r;
  EXPECT_EQ(quit(*program, window), 0) << program->err();
  EXPECT_EQ(program->lines_starting("OPEN "), std::vector<std::string>{kPortalPage}) << program->out();
  EXPECT_EQ(lookups_of(kStolen).size(), 1U);
  EXPECT_GE(lookups_of(kFailing).size(), 1U);

  // The stand-in recorded the checks, and the purchase carries IMEI 1's alone.
  auto checks = logged("POST", kTeknoShop + "/imei-checks");
  ASSERT_FALSE(checks.empty());
  EXPECT_EQ(checks[0]["body"]["imei"], kTwoSteps) << checks[0];
  EXPECT_EQ(checks[0]["body"]["statusText"], "İthalat yoluyla kaydedilen IMEI") << checks[0];
  auto purchases = logged("POST", kTeknoShop + "/purchases");
  ASSERT_EQ(purchases.size(), 1U);
  const auto& body = purchases[0]["body"];
  EXPECT_EQ(body["edevletResult"], "registered") << body;
  ASSERT_EQ(body["edevletResults"].size(), 1U) << body;
  EXPECT_EQ(body["edevletResults"][0]["imei"], kTwoSteps) << body;
  EXPECT_EQ(body.dump().find(kStolen), std::string::npos) << body;
}

}  // namespace
