#pragma once
// Following a program a test starts: its output goes to files that are read as it
// runs, waits are bounded, and a program still running when the test ends is killed
// (with its whole process group when it has one of its own).

#include "spawn_with_output.hpp"
#include "time_scale.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tamrel::test_support {

using namespace std::chrono_literals;

// Polls done() until it answers true or the limit (widened by the time scale) passes;
// whether it did.
template <typename Done>
bool until(Done&& done, std::chrono::milliseconds limit, std::chrono::milliseconds step = 50ms) {
  const auto end = std::chrono::steady_clock::now() + scaled(limit);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
}

inline std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Output {
  int status;
  std::string text;
};

// A shell command to its end: its exit status and what it printed on stdout.
inline Output stdout_of(const std::string& command) {
  Output out{-1, {}};
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.text.append(buffer, n);
    int raw = pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  return out;
}

// The same, with what it printed on either stream.
inline Output shell_command(const std::string& command) { return stdout_of(command + " 2>&1"); }

// Whether something accepts connections on the loopback port.
inline bool port_answers(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// A started program with stdout and stderr in files.
class Child {
 public:
  using Env = std::map<std::string, std::optional<std::string>>;

  // With own_group the program gets a process group of its own, so that a timeout
  // ends its whole tree and wait() also waits for the helpers it leaves behind.
  Child(const std::vector<std::string>& words, const Env& env_changes, const std::filesystem::path& out,
        const std::filesystem::path& err, bool own_group = true)
      : out_(out), err_(err), own_group_(own_group) {
    pid_ = spawn_with_output(
        {.argv = words, .out = out_, .err = err_, .own_process_group = own_group, .env = env_changes});
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }

  // The exit status (128 + signal when killed by one), or -1 when it did not end in
  // time (the limit widened by the time scale; it is then ended).
  int wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + scaled(limit);
    const bool ended = until(
        [&] {
          int raw = 0;
          if (status_ >= 0 || pid_ <= 0) return true;
          if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
          status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
          return true;
        },
        limit, 20ms);
    if (!ended) {
      stop();
      return -1;
    }
    if (own_group_ && pid_ > 0) wait_for_helpers(end);
    return status_;
  }

  // WebKit's helper processes outlive the program by a second or so, and its
  // network process writes local storage as it goes: a next run on the same data
  // starts only once the whole process group has gone.
  void wait_for_helpers(std::chrono::steady_clock::time_point end) const {
    while (kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
  }

  void stop() {
    if (pid_ > 0 && status_ < 0) {
      kill(own_group_ ? -pid_ : pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  // The rest of the first output line that contains marker (without the one blank
  // after it), waiting at most limit. Both streams are read: WebKit writes the
  // page's console lines to either.
  [[nodiscard]] std::optional<std::string> after(const std::string& marker, std::chrono::milliseconds limit) const {
    std::optional<std::string> found;
    until(
        [&] {
          std::istringstream lines(out() + "\n" + err());
          for (std::string line; std::getline(lines, line);) {
            if (auto at = line.find(marker); at != std::string::npos) {
              auto rest = line.substr(at + marker.size());
              found = rest.starts_with(" ") ? rest.substr(1) : rest;
              return true;
            }
          }
          return false;
        },
        limit);
    return found;
  }

  // The rest of the first stdout line that is tag or starts with tag and a blank,
  // waiting at most limit.
  [[nodiscard]] std::optional<std::string> line(const std::string& tag, std::chrono::milliseconds limit) const {
    std::optional<std::string> found;
    until(
        [&] {
          std::istringstream lines(out());
          for (std::string l; std::getline(lines, l);) {
            if (l == tag || l.starts_with(tag + " ")) {
              found = l.size() > tag.size() ? l.substr(tag.size() + 1) : "";
              return true;
            }
          }
          return false;
        },
        limit);
    return found;
  }

  // The rest of each stdout line that starts with tag.
  [[nodiscard]] std::vector<std::string> lines_starting(const std::string& tag) const {
    std::vector<std::string> found;
    std::istringstream lines(out());
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(tag)) found.push_back(line.substr(tag.size()));
    }
    return found;
  }
  [[nodiscard]] std::string out() const { return slurp(out_); }
  [[nodiscard]] std::string err() const { return slurp(err_); }

 private:
  std::filesystem::path out_, err_;
  bool own_group_ = true;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace tamrel::test_support
