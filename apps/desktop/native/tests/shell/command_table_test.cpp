// The rules of the one command table, held for every command the program ships:
// native commands and shell services alike are refused to a sender without their
// grant and to a message above their limit, and answer every call exactly once.

#include "../support/time_scale.hpp"
#include "bridge/command_bridge.hpp"
#include "fakes.hpp"
#include "shell/page_call.hpp"
#include "shell/services.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tamrel::shell {
namespace {

using nlohmann::json;
using testing::FakeHost;

// An opener that reports success for every call and does nothing, so the services can init without
// touching the desktop.
class NoOpener : public Opener {
 public:
  Result<void> open_uri(const std::string&) override { return {}; }
  Result<void> reveal(const std::vector<std::string>&) override { return {}; }
};

class NoZoom : public WebviewZoom {
 public:
  // Zoom that accepts any label and level and does nothing.
  Result<void> set_zoom(const std::string&, double) override { return {}; }
};

// Native commands that count their runs and answer at once.
NativeCommands counting(std::atomic<int>& runs) {
  // Every native command is routed through ok, so runs counts the commands that actually executed.
  // read_print_target is the real parser and is not counted.
  auto ok = [&runs] {
    ++runs;
    return CommandResult::success();
  };
  NativeCommands c;
  c.computer_name = ok;
  c.list_printers = ok;
  c.read_print_target = printer::read_print_target;
  c.print_raw = [ok](const auto&, const auto&) { return ok(); };
  c.printer_status = [ok](const auto&) { return ok(); };
  c.secure_get = [ok](const auto&) { return ok(); };
  c.secure_set = [ok](const auto&, const auto&) { return ok(); };
  c.secure_delete = [ok](const auto&) { return ok(); };
  c.save_download = [ok](const auto&, const auto&) { return ok(); };
  c.edevlet_get = [ok](const auto&, const auto&) { return ok(); };
  return c;
}

struct ShippedTable : ::testing::Test {
  FakeHost host;
  // The table is given host.main, so the answers it posts come back only when that queue is
  // drained.
  CommandTable table{host.main};
  std::atomic<int> runs{0};
  bool permitted = true;
  // The permission check answers with the permitted flag, so a test switches grants on and off by
  // setting it.
  CallDispatcher dispatcher{[this](std::string_view, const CallOrigin&) { return permitted; }, table};

  ShippedTable() {
    add_native_commands(table, counting(runs));
    std::vector<std::shared_ptr<ShellService>> services{
        std::make_shared<OpenerService>(std::make_shared<NoOpener>(),
                                        [](std::string_view url) { return std::optional<std::string>(url); }),
        std::make_shared<AppService>(),
        std::make_shared<WebviewService>(std::make_shared<NoZoom>()),
        std::make_shared<ProcessService>(),
        std::make_shared<ResourcesService>(),
        std::make_shared<UpdaterPlaceholder>()};
    for (const auto& service : services) {
      EXPECT_TRUE(service->init(host).ok());
      add_service(table, service);
    }
  }

  // Every answer the call gets, once the main thread has run what it was handed.
  std::vector<CommandResult> answers_to(const CallOrigin& origin, const PageCall& call) {
    auto got = std::make_shared<std::vector<CommandResult>>();
    dispatcher.dispatch(origin, call, [got](CommandResult r) { got->push_back(std::move(r)); });
    // The main thread is drained until an answer arrives or a scaled 10-second deadline passes,
    // sleeping 1 ms whenever nothing ran. After the first answer it waits 10 ms and drains once
    // more, so a duplicate answer would also be collected.
    auto deadline = std::chrono::steady_clock::now() + test_support::scaled(std::chrono::seconds(10));
    while (got->empty() && std::chrono::steady_clock::now() < deadline) {
      if (host.main.drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    host.main.drain();
    return *got;
  }
};

// The window with label "main" from the app origin. The refusal test uses label "other" to fail
// the grant.
const CallOrigin kApp{std::string(kAppOrigin), true, "main"};

TEST_F(ShippedTable, HoldsTheNineNativeCommandsAndEveryServiceCommandWithTheirGrants) {
  std::vector<std::string> native;
  for (const auto& [name, command] : table.commands()) {
    const bool service = name.starts_with("plugin:");
    // Names beginning "plugin:" are service commands needing Grant::capability. Every other
    // command is native and needs Grant::app_window. The expected native list is in sorted order,
    // as commands() yields it.
    EXPECT_EQ(command.grant, service ? Grant::capability : Grant::app_window) << name;
    if (!service) native.push_back(name);
  }
  EXPECT_EQ(native,
            (std::vector<std::string>{"computer_name", "edevlet_get", "list_printers", "print_raw", "printer_status",
                                      "save_download", "secure_delete", "secure_get", "secure_set"}));
  for (auto name : {"plugin:opener|open_url", "plugin:opener|reveal_item_in_dir", "plugin:app|version",
                    "plugin:webview|set_webview_zoom", "plugin:process|restart", "plugin:resources|close",
                    "plugin:updater|check", "plugin:updater|download_and_install"}) {
    EXPECT_NE(table.find(name), nullptr) << name;
  }
  // The bridge's cap is the largest save's limit, and nothing else takes as much.
  EXPECT_EQ(table.largest_message(), kSaveMessageLimit);
  // save_download is the one native command checked here to run on a worker rather than the main
  // thread.
  EXPECT_EQ(table.find("save_download")->runs_on, RunsOn::worker);
}

TEST_F(ShippedTable, EveryCommandIsRefusedWithoutItsGrantOrAboveItsLimitAndRunsNothing) {
  for (const auto& [name, command] : table.commands()) {
    SCOPED_TRACE(name);
    permitted = false;
    PageCall call{name};
    call.message_size = 64;
    auto refused = answers_to(CallOrigin{std::string(kAppOrigin), true, "other"}, call);
    ASSERT_EQ(refused.size(), 1U);
    EXPECT_EQ(refused[0].error(), CallDispatcher::permission_text(name));

    permitted = true;
    // One byte past the command's own max_message is enough to be refused. Both refusals must come
    // before anything runs, which the zero runs and zero restarts below confirm.
    call.message_size = command.max_message + 1;
    auto too_large = answers_to(kApp, call);
    ASSERT_EQ(too_large.size(), 1U);
    EXPECT_EQ(too_large[0].error(), too_large_text(command.max_message + 1, name, command.max_message));
  }
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(host.restarts, 0);
}

TEST_F(ShippedTable, EveryCommandAnswersEveryCallExactlyOnce) {
  // Three argument sets: none at all, every field of the wrong type, and plausible values. Each
  // command must still answer exactly once, so malformed arguments have to produce an error answer
  // rather than silence.
  const json argument_sets[] = {
      json::object(),
      {{"key", 5}, {"value", nullptr}, {"name", ""}, {"data", "%%"}, {"target", 1}, {"url", json::array()}},
      {{"key", "k"},
       {"value", "v"},
       {"name", "a.xlsx"},
       {"data", "AP8="},
       {"target", {{"kind", "system"}}},
       {"url", "https://x.example/"},
       {"label", "main"},
       {"value", 1.5},
       {"rid", 99},
       {"paths", {"/tmp/x"}}},
  };
  for (const auto& [name, command] : table.commands()) {
    for (const auto& args : argument_sets) {
      SCOPED_TRACE(name + " " + args.dump());
      PageCall call{name, args};
      call.message_size = 200;
      EXPECT_EQ(answers_to(kApp, call).size(), 1U);
    }
  }
}

}  // namespace
}  // namespace tamrel::shell
