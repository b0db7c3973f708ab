#pragma once
// A label printer's port for the tests: accepts connections on 127.0.0.1 and keeps
// every byte each one sent until it closed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "time_scale.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamrel::test_support {

class Listener {
 public:
  // port 0 takes any free one. A connection silent for idle_limit (zero: never)
  // counts as closed, so a sender that never hangs up cannot hold a test.
  explicit Listener(int port = 0, std::chrono::milliseconds idle_limit = std::chrono::milliseconds::zero())
      : idle_limit_(idle_limit) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::listen(fd_, 16);
    socklen_t size = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size);
    port_ = ntohs(addr.sin_port);
    accepter_ = std::thread([this] { accept_loop(); });
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() {
    stop_ = true;
    accepter_.join();
    for (auto& reader : readers_) reader.join();
    ::close(fd_);
  }

  [[nodiscard]] bool bound() const { return bound_; }
  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  [[nodiscard]] std::size_t accepted() const { return accepted_; }

  // What `count` closed connections sent (fewer when the limit, widened by the time
  // scale, passed first).
  std::vector<std::string> wait_for(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, scaled(limit), [&] { return received_.size() >= count; });
    return received_;
  }
  // When the last byte of each closed connection arrived, in the order they closed.
  [[nodiscard]] std::vector<std::chrono::steady_clock::time_point> last_bytes() {
    std::lock_guard lock(mutex_);
    return last_bytes_;
  }

 private:
  void accept_loop() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++accepted_;
      readers_.emplace_back([this, client] { read_all(client); });
    }
  }
  void read_all(int client) {
    std::string data;
    auto last = std::chrono::steady_clock::time_point{};
    auto heard = std::chrono::steady_clock::now();
    char buffer[65536];
    while (!stop_) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) {
        if (idle_limit_.count() > 0 && std::chrono::steady_clock::now() - heard > idle_limit_) break;
        continue;
      }
      auto n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      last = heard = std::chrono::steady_clock::now();
      data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(client);
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(data));
    last_bytes_.push_back(last);
    changed_.notify_all();
  }

  std::chrono::milliseconds idle_limit_;
  int fd_ = -1;
  bool bound_ = false;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> accepted_{0};
  std::thread accepter_;
  std::vector<std::thread> readers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> received_;
  std::vector<std::chrono::steady_clock::time_point> last_bytes_;
};

}  // namespace tamrel::test_support
