// The page's bridge message, from its text to its one answer: parsed, checked for
// its sender, routed to a shell service or the command bridge (whose commands are
// fakes here, so nothing is printed or stored), its arguments read, and answered.

#include "bridge/command_bridge.hpp"
#include "fuzz_support.hpp"
#include "lib/args.hpp"
#include "printer/printer.hpp"
#include "shell/page_call.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

using namespace tamrel;
using nlohmann::json;

namespace {

// Runs posted replies on the fuzzing thread, as the GLib loop would on the main one.
class QueueThread : public MainThread {
 public:
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    wake_.notify_all();
  }
  // Runs posted tasks until answered() holds; false after ten seconds without it.
  bool run_until(const std::function<bool()>& answered) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::unique_lock lock(mutex_);
    while (!answered()) {
      if (!wake_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

// Commands that only describe what reached them; the target is read by the real reader.
NativeCommands describing_commands() {
  NativeCommands c;
  c.computer_name = [] { return CommandResult::success("pc"); };
  c.list_printers = [] { return CommandResult::success(json::array()); };
  c.read_print_target = printer::read_print_target;
  c.print_raw = [](const printer::PrintTarget& target, const std::string& data) {
    return CommandResult::success(target.name + ":" + data);
  };
  c.printer_status = [](const printer::PrintTarget& target) { return CommandResult::success(target.name); };
  c.secure_get = [](const std::string& key) { return CommandResult::success(key); };
  c.secure_set = [](const std::string& key, const std::string& value) { return CommandResult::success(key + value); };
  c.secure_delete = [](const std::string& key) { return CommandResult::success(key); };
  c.save_download = [](const std::string& name, const std::vector<std::uint8_t>& data) {
    return CommandResult::success(name + std::to_string(data.size()));
  };
  c.edevlet_get = [](const std::string& url, const std::optional<std::string>& session) {
    return CommandResult::success(url + session.value_or(""));
  };
  return c;
}

// A service that reads a text argument the way the shell's services do.
class EchoService : public shell::ShellService {
 public:
  [[nodiscard]] std::string_view name() const override { return "echo"; }
  [[nodiscard]] std::vector<std::string_view> commands() const override { return {"text", "refused"}; }
  bool handle(const shell::ServiceCall& call, shell::ServiceReply reply) override {
    if (call.command != "text") return false;
    auto text = args::read_text(call.args, "plugin:echo|text", "text");
    reply(text ? CommandResult::success(text.value()) : CommandResult::failure(text.error()));
    return true;
  }
};

struct World {
  QueueThread main;
  Runtime runtime;
  CommandTable table{main, &runtime};
  shell::CallDispatcher dispatcher{
      [](std::string_view command, const shell::CallOrigin&) { return command != "plugin:echo|refused"; }, table};
  World() {
    add_native_commands(table, describing_commands());
    shell::add_service(table, std::make_shared<EchoService>());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  auto message = fuzz::as_text(data, size);

  // Shared with the reply, which may outlive this call when a command is slow.
  auto answers = std::make_shared<std::vector<std::string>>();
  world.dispatcher.dispatch(std::string(message),
                            [answers](CommandResult result) { answers->push_back(shell::encode_answer(result)); });
  fuzz::require(world.main.run_until([&] { return !answers->empty(); }), "every message is answered");
  fuzz::require(answers->size() == 1, "every message is answered once");

  auto page_view = json::parse(answers->front(), nullptr, false);
  fuzz::require(page_view.is_object() && page_view.contains("ok"), "the answer is the page's JSON");
  return 0;
}
