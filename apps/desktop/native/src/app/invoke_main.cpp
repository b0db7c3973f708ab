// tamrel-invoke COMMAND 'JSON-ARGS': runs one native command through the real
// command bridge and platform layer, without a window, and prints its answer as
// "ok <json>" or "err <text>" (exit status 0 or 1).

#include "bridge/command_bridge.hpp"
#include "lib/json_text.hpp"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>

namespace {

// A main thread of our own: the caller's thread drains what the bridge posts.
class LoopThread : public tamrel::MainThread {
 public:
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    wake_.notify_one();
  }
  void run_until(const bool& done) {
    std::unique_lock lock(mutex_);
    while (!done) {
      wake_.wait(lock, [this] { return !tasks_.empty(); });
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: tamrel-invoke COMMAND ['JSON-ARGS']\n";
    return 2;
  }
  nlohmann::json args = nlohmann::json::object();
  if (argc == 3) {
    auto parsed = tamrel::json_text::parse(argv[2]);
    if (!parsed) {
      std::cerr << "tamrel-invoke: the arguments are " << parsed.error() << "\n";
      return 2;
    }
    args = std::move(parsed).value();
  }
  LoopThread loop;
  tamrel::CommandBridge bridge(tamrel::NativeCommands::platform(), loop);
  bool done = false;
  int status = 1;
  bool taken = bridge.handle(argv[1], args, [&](const tamrel::CommandResult& result) {
    if (result.ok()) {
      std::cout << "ok " << result.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
      status = 0;
    } else {
      std::cout << "err " << result.error() << "\n";
    }
    done = true;
    loop.post([] {});  // wake the loop if it is waiting
  });
  if (!taken) {
    std::cout << "err " << tamrel::CommandBridge::not_found_text(argv[1]) << "\n";
    return 1;
  }
  loop.run_until(done);
  tamrel::Runtime::stop_shared(std::chrono::seconds(1));
  return status;
}
