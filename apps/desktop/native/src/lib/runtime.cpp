#include "lib/runtime.hpp"

#include <chrono>
#include <exception>
#include <thread>

namespace tamrel {

ThreadPool::ThreadPool(std::size_t min_threads, std::size_t max_threads)
    : min_threads_(min_threads), max_threads_(max_threads < 1 ? 1 : max_threads) {}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  std::unique_lock lock(mutex_);
  all_gone_.wait(lock, [this] { return live_ == 0; });
}

void ThreadPool::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  if (idle_ < queue_.size() && live_ < max_threads_) {
    ++live_;
    std::thread([this] { worker_loop(); }).detach();
  } else {
    wake_.notify_one();
  }
}

void ThreadPool::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    bool woke = wake_.wait_for(lock, std::chrono::seconds(10), [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_ && queue_.empty()) break;
    if (!woke) {
      if (live_ > min_threads_) break;  // idle too long: let this thread go
      continue;
    }
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      task();
    } catch (...) {
      // Tasks answer their own errors; nothing may escape a pool thread.
    }
    lock.lock();
  }
  if (--live_ == 0) all_gone_.notify_all();
}

Runtime::Runtime() : workers_(0, 4), blocking_(0, 64) {}

void Runtime::spawn(std::function<void()> task) { workers_.post(std::move(task)); }
void Runtime::spawn_blocking(std::function<void()> task) { blocking_.post(std::move(task)); }

Runtime& Runtime::shared() {
  // Never destroyed: tasks still running at exit must not find a dead pool.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

}  // namespace tamrel
