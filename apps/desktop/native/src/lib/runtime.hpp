#pragma once
// The asynchronous runtime: worker threads that take asynchronous commands and a
// growing pool for blocking work (CUPS tools, sockets, HTTP). Created on first use.
// Thread-safe: spawn() and spawn_blocking() may be called from any thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tamrel {

class ThreadPool {
 public:
  // Threads are started on demand up to max_threads; idle ones beyond min_threads end.
  ThreadPool(std::size_t min_threads, std::size_t max_threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::function<void()> task);

 private:
  void worker_loop();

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
  Runtime();
  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> task);

  // The process-wide runtime, created on its first use.
  static Runtime& shared();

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
