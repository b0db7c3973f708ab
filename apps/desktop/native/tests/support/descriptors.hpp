#pragma once
// What a tool the program starts right now inherits: its open descriptors beyond
// the three standard ones, as "N -> target" lines (a file's path, "socket:[…]",
// "pipe:[…]"). The program's own descriptors are all close-on-exec, so anything
// listed here that the test process did not inherit itself (see without) leaked.

#include "lib/process.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tamrel::test_support {

inline std::vector<std::string> descriptors_of_a_started_tool() {
  process::Command ls;
  ls.program = "ls";
  ls.args = {"-l", "/proc/self/fd"};
  auto run = process::system_runner().run(ls);
  if (!run) return {"ls failed: " + run.error().text};
  if (!run.value().success()) return {"ls failed: " + run.value().err};
  std::vector<std::string> found;
  std::istringstream lines(run.value().out);
  for (std::string line; std::getline(lines, line);) {
    auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    auto number = line.substr(line.rfind(' ', arrow - 1) + 1, arrow - line.rfind(' ', arrow - 1) - 1);
    auto target = line.substr(arrow + 4);
    if (number == "0" || number == "1" || number == "2") continue;
    if (target.starts_with("/proc/") && target.ends_with("/fd")) continue;  // ls reading the folder
    found.push_back(number + " -> " + target);
  }
  return found;
}

// This process's descriptors that a started program would inherit (no
// close-on-exec), as "N -> target (inheritable)" lines.
inline std::vector<std::string> inheritable_descriptors() {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto name = it->path().filename().string();
    const int fd = std::stoi(name);
    const int flags = ::fcntl(fd, F_GETFD);
    if (fd <= 2 || flags < 0 || (flags & FD_CLOEXEC) != 0) continue;
    std::error_code unreadable;
    found.push_back(name + " -> " + std::filesystem::read_symlink(it->path(), unreadable).string() + " (inheritable)");
  }
  return found;
}

// The entries of `now` that are not in `before`: what was opened in between.
inline std::vector<std::string> without(const std::vector<std::string>& now, const std::vector<std::string>& before) {
  std::vector<std::string> added;
  for (const auto& entry : now) {
    if (std::find(before.begin(), before.end(), entry) == before.end()) added.push_back(entry);
  }
  return added;
}

// What leaks while `read`, on a thread of its own, holds the FIFO made at `fifo`
// open: the descriptors a tool started meanwhile inherits, and this process's
// inheritable ones (beyond those the test process had before). The FIFO's writer
// waits for the reader, so the look happens while the reader's descriptor is open;
// the reader then gets `content` and the end of it.
inline std::vector<std::string> descriptors_while_reading(const std::filesystem::path& fifo, const std::string& content,
                                                          const std::function<void(const std::string&)>& read) {
  auto before = descriptors_of_a_started_tool();
  auto own_before = inheritable_descriptors();
  before.insert(before.end(), own_before.begin(), own_before.end());
  if (::mkfifo(fifo.c_str(), 0600) != 0) return {"mkfifo failed"};
  std::thread reader([&] { read(fifo.string()); });
  int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // returns once the reader has it open
  auto seen = descriptors_of_a_started_tool();
  auto own = inheritable_descriptors();
  seen.insert(seen.end(), own.begin(), own.end());
  for (std::size_t done = 0; writer >= 0 && done < content.size();) {
    ssize_t n = ::write(writer, content.data() + done, content.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (writer >= 0) ::close(writer);
  reader.join();
  return without(seen, before);
}

}  // namespace tamrel::test_support
