/*
 * Runs posted tasks on two thread pools. Each ThreadPool keeps one queue under one mutex and
 * starts a thread through its starter only when no idle thread is left for the new task. Threads
 * beyond min_threads end after ten idle seconds. Workers take tasks from the front, run them with
 * the lock released, and the last thread to leave wakes a waiting stop(). Runtime pairs a pool of
 * up to 4 threads for spawn with one of up to 64 for spawn_blocking, and stops them in that order
 * within one shared deadline.
 */
#include "lib/runtime.hpp"

#include <atomic>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>

namespace tamrel {

namespace {

// Set only once the shared runtime exists, so stop_shared can tell whether there is anything to
// stop without creating the runtime.
std::atomic<Runtime*> g_shared{nullptr};

[[noreturn]] void refuse(const char* why) {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), why);
}

}  // namespace

void ThreadPool::start_detached(std::function<void()> body) { std::thread(std::move(body)).detach(); }

ThreadPool::ThreadPool(std::size_t min_threads, std::size_t max_threads, ThreadStarter starter)
    : starter_(std::move(starter)), min_threads_(min_threads), max_threads_(max_threads < 1 ? 1 : max_threads) {}

ThreadPool::~ThreadPool() { stop(std::chrono::milliseconds::max()); }

void ThreadPool::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (stopping_) refuse("the runtime is shutting down");
  queue_.push_back(std::move(task));
  // A thread is started only when idle threads are fewer than queued tasks and the cap is not
  // reached. For example, one idle thread with two queued tasks starts a second one; at the cap
  // the task waits for a busy thread.
  if (idle_ >= queue_.size() || live_ >= max_threads_) {
    wake_.notify_one();
    return;
  }
  // Counted under the lock before the start, so concurrent posts see it and never start more than
  // max_threads.
  ++live_;
  try {
    starter_([this] { worker_loop(); });
  } catch (const std::exception&) {
    --live_;
    // A running thread takes the task later; with none, the caller answers it now.
    if (live_ == 0) {
      queue_.pop_back();
      refuse("no thread could be started for the task");
    }
    wake_.notify_one();
  }
}

bool ThreadPool::stop(std::chrono::milliseconds bound) {
  std::deque<std::function<void()>> dropped;
  std::unique_lock lock(mutex_);
  stopping_ = true;
  dropped.swap(queue_);
  wake_.notify_all();
  auto gone = [this] { return live_ == 0; };
  // The unbounded form waits with no timeout, so no deadline is ever computed from the largest
  // duration.
  bool ended = bound == std::chrono::milliseconds::max() ? (all_gone_.wait(lock, gone), true)
                                                         : all_gone_.wait_for(lock, bound, gone);
  lock.unlock();
  dropped.clear();  // their captures are released off the lock
  return ended;
}

void ThreadPool::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    // idle_ counts the threads waiting here, which post reads to decide whether to start one. The
    // wait ends on a queued task, on stop, or after ten seconds.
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
    task = nullptr;  // its captures go before the pool may be declared empty
    lock.lock();
  }
  // Only the last thread to leave wakes stop(), whose wait is for live_ to reach zero.
  if (--live_ == 0) all_gone_.notify_all();
}

// Both pools use the same starter; neither keeps a thread alive when idle.
Runtime::Runtime(const ThreadPool::ThreadStarter& starter) : workers_(0, 4, starter), blocking_(0, 64, starter) {}

void Runtime::spawn(std::function<void()> task) { workers_.post(std::move(task)); }
void Runtime::spawn_blocking(std::function<void()> task) { blocking_.post(std::move(task)); }

bool Runtime::stop(std::chrono::milliseconds bound) {
  if (bound == std::chrono::milliseconds::max()) return workers_.stop(bound) && blocking_.stop(bound);
  // Both pools share one deadline, and blocking_ gets only what workers_ left. For example, with a
  // bound of 500 ms and workers taking 200 ms, blocking_ gets about 300 ms, or 0 when none is
  // left.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  bool workers = workers_.stop(bound);
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  bool blocking = blocking_.stop(left.count() > 0 ? left : std::chrono::milliseconds(0));
  return workers && blocking;
}

Runtime& Runtime::shared() {
  // Never destroyed: it is stopped, not destroyed, before the process ends (stop_shared).
  static Runtime* runtime = [] {
    auto* made = new Runtime();
    g_shared.store(made);
    return made;
  }();
  return *runtime;
}

bool Runtime::stop_shared(std::chrono::milliseconds bound) {
  Runtime* runtime = g_shared.load();
  return runtime == nullptr || runtime->stop(bound);
}

}  // namespace tamrel
