#pragma once
// The asynchronous runtime: worker threads that take asynchronous commands and a
// growing pool for blocking work (CUPS tools, sockets, HTTP). Created on first use.
// Thread-safe: spawn() and spawn_blocking() may be called from any thread.
//
// A task handed over is either run exactly once or refused with std::system_error
// (and then never run): the caller answers a refused task itself. Before the
// process ends, stop() ends the pools in order within a bound.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tamrel {

class ThreadPool {
 public:
  // Starts a detached thread running `body`; throws std::system_error when it cannot.
  using ThreadStarter = std::function<void(std::function<void()> body)>;
  static void start_detached(std::function<void()> body);

  // Threads are started on demand up to max_threads; idle ones beyond min_threads end.
  ThreadPool(std::size_t min_threads, std::size_t max_threads, ThreadStarter starter = start_detached);
  // Waits for the threads to end (stop() with no bound).
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Throws std::system_error, without keeping the task, when the pool is stopped or
  // no thread exists or can be started to take it.
  void post(std::function<void()> task);

  // Takes no more tasks, drops the ones not yet started, and waits up to `bound` for
  // the running ones to end. True when every thread has ended.
  bool stop(std::chrono::milliseconds bound);

 private:
  void worker_loop();

  ThreadStarter starter_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::condition_variable all_gone_;
  std::size_t min_threads_;
  std::size_t max_threads_;
  std::size_t idle_ = 0;
  std::size_t live_ = 0;
  bool stopping_ = false;
};

class Runtime {
 public:
  explicit Runtime(const ThreadPool::ThreadStarter& starter = ThreadPool::start_detached);
  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> task);

  // Ends both pools within `bound` (see ThreadPool::stop); true when no thread is left.
  bool stop(std::chrono::milliseconds bound);

  // The process-wide runtime, created on its first use.
  static Runtime& shared();
  // Stops the shared runtime when it was ever created; true when no thread of it is left.
  static bool stop_shared(std::chrono::milliseconds bound);

 private:
  ThreadPool workers_;
  ThreadPool blocking_;
};

// Where replies go: the shell posts onto the GLib main loop; tools and tests use their own.
class MainThread {
 public:
  virtual ~MainThread() = default;
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace tamrel
