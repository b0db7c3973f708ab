// The runtime's pools: every task handed over runs exactly once or is refused at
// once, and the pools end within their bound.

#include "lib/runtime.hpp"

#include "../support/time_scale.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <system_error>
#include <thread>

using namespace std::chrono_literals;
using tamrel::ThreadPool;
using tamrel::test_support::scaled;

namespace {

// Starts threads while `allowed` > 0 (counting down), then fails as a system out of threads would.
struct RationedStarter {
  std::shared_ptr<std::atomic<int>> allowed = std::make_shared<std::atomic<int>>(0);
  void operator()(std::function<void()> body) const {
    if (allowed->fetch_sub(1) <= 0)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ThreadPool::start_detached(std::move(body));
  }
};

// A gate a task waits at until the test opens it.
struct Gate {
  std::promise<void> opened;
  std::shared_future<void> wait = opened.get_future().share();
};

// Destroys the pool on another thread: a destructor that hangs fails the test instead of the run.
bool destroyed_within(std::unique_ptr<ThreadPool> pool, std::chrono::milliseconds bound) {
  auto done = std::async(std::launch::async, [pool = std::move(pool)]() mutable { pool.reset(); });
  return done.wait_for(bound) == std::future_status::ready;
}

TEST(ThreadPool, WithNoThreadToBeHadTheTaskIsRefusedOnceAndNeverRunsLater) {
  RationedStarter starter;
  auto pool = std::make_unique<ThreadPool>(0, 4, starter);
  std::atomic<int> ran{0};
  EXPECT_THROW(pool->post([&] { ++ran; }), std::system_error);

  // Threads are available again: only the new task runs, the refused one is gone.
  *starter.allowed = 8;
  std::promise<void> second;
  pool->post([&] {
    ++ran;
    second.set_value();
  });
  ASSERT_EQ(second.get_future().wait_for(scaled(2s)), std::future_status::ready);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_TRUE(destroyed_within(std::move(pool), scaled(2s)))
      << "the failed start left the pool waiting for a thread that never was";
}

TEST(ThreadPool, ATaskAThreadCouldNotBeStartedForRunsOnAThreadAlreadyThere) {
  RationedStarter starter;
  *starter.allowed = 1;
  auto pool = std::make_unique<ThreadPool>(0, 4, starter);
  Gate gate;
  std::atomic<int> ran{0};
  pool->post([&, wait = gate.wait] {
    wait.wait();
    ++ran;
  });
  std::promise<void> later;
  EXPECT_NO_THROW(pool->post([&] {
    ++ran;
    later.set_value();
  })) << "a live thread takes it once free";
  gate.opened.set_value();
  ASSERT_EQ(later.get_future().wait_for(scaled(2s)), std::future_status::ready);
  EXPECT_EQ(ran.load(), 2);
  EXPECT_TRUE(destroyed_within(std::move(pool), scaled(2s)));
}

TEST(ThreadPool, StopEndsWithinItsBoundDropsWaitingWorkAndRefusesNewWork) {
  ThreadPool pool(0, 1);
  Gate gate;
  std::promise<void> first_started;
  std::atomic<int> ran{0};
  pool.post([&, wait = gate.wait] {
    first_started.set_value();
    wait.wait();
    ++ran;
  });
  pool.post([&] { ++ran; });  // waits behind the first: dropped by stop()
  ASSERT_EQ(first_started.get_future().wait_for(scaled(2s)), std::future_status::ready);

  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(pool.stop(200ms)) << "one task still runs";
  EXPECT_LT(std::chrono::steady_clock::now() - started, scaled(1s));
  EXPECT_THROW(pool.post([&] { ++ran; }), std::system_error);

  gate.opened.set_value();
  EXPECT_TRUE(pool.stop(scaled(2s)));
  EXPECT_EQ(ran.load(), 1);
}

TEST(Runtime, StopsBothPoolsAndReportsWhetherAnyThreadIsLeft) {
  tamrel::Runtime runtime;
  std::promise<void> ran;
  runtime.spawn_blocking([&] { ran.set_value(); });
  ASSERT_EQ(ran.get_future().wait_for(scaled(2s)), std::future_status::ready);
  EXPECT_TRUE(runtime.stop(scaled(2s)));
  EXPECT_THROW(runtime.spawn([] {}), std::system_error);
}

}  // namespace
