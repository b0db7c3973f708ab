/*
 * Test doubles for the shell. Answers collects whatever a ServiceReply is given. QueueMainThread
 * holds posted tasks until drain runs them on the calling thread. FakeHost bundles a context, that
 * queue and a resource table, refuses every channel and counts restart requests.
 */
#pragma once
// Fakes shared by the shell's unit tests.

#include "shell/service.hpp"

#include <deque>
#include <vector>

namespace tamrel::shell::testing {

// Collects answers; a test checks that exactly one came.
struct Answers {
  std::vector<CommandResult> got;
  ServiceReply reply() {
    // The callback captures this, so the Answers must outlive every reply handed out.
    return [this](CommandResult r) { got.push_back(std::move(r)); };
  }
  [[nodiscard]] const CommandResult& only() const {
    if (got.size() != 1) throw std::logic_error("expected exactly one answer, got " + std::to_string(got.size()));
    return got.front();
  }
};

class QueueMainThread : public MainThread {
 public:
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // Each task is taken under the lock but run with it released, so a task may post more; those run
  // in the same drain. Returns how many tasks ran.
  std::size_t drain() {
    std::size_t n = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return n;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      ++n;
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

class FakeHost : public ServiceHost {
 public:
  context::AppContext ctx;
  QueueMainThread main;
  ResourceTable table;
  int restarts = 0;
  [[nodiscard]] const context::AppContext& context() const override { return ctx; }
  MainThread& main_thread() override { return main; }
  ResourceTable& resources() override { return table; }
  // Every channel request fails with "no channels here".
  Result<std::shared_ptr<ChannelSender>> open_channel(const nlohmann::json&) override {
    return make_error("no channels here");
  }
  void request_restart() override { ++restarts; }
};

}  // namespace tamrel::shell::testing
