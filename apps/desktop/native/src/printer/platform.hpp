#pragma once
// What the printing code needs from the operating system, as small interfaces, so
// that the print path, the tracking loop and the checks run in tests against fakes.
// Real implementations: posix_platform.hpp. Every method may block.

#include "lib/process.hpp"
#include "lib/result.hpp"

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::printer {

class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual time_point now() = 0;
  virtual void sleep(std::chrono::milliseconds duration) = 0;
};

// One open TCP connection; closed when destroyed.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual Result<void> set_write_timeout(std::chrono::milliseconds limit) = 0;
  // Writes every byte; the error is the system's text (a time-out included).
  virtual Result<void> write_all(std::string_view bytes) = 0;
};

struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

struct Resolution {
  bool failed = false;             // the resolver refused the name
  std::vector<Address> addresses;  // in the resolver's order; may be empty
};

class NetworkConnector {
 public:
  virtual ~NetworkConnector() = default;
  virtual Resolution resolve(const std::string& host, int port) = 0;
  // The error is the system's text of the failure ("Connection refused", ...).
  virtual Result<std::unique_ptr<Connection>> connect(const Address& address, std::chrono::milliseconds limit) = 0;
};

// How CUPS ended a job that has left the queue.
enum class JobEnd { Completed, NotCompleted };

class JobStateSource {
 public:
  virtual ~JobStateSource() = default;
  // Asks the scheduler for the job's state; a job it cannot name counts as not completed.
  virtual JobEnd end_of(const std::string& queue, const std::string& job_id) = 0;
};

class FileReader {
 public:
  virtual ~FileReader() = default;
  // The file's bytes, or none when it cannot be read.
  virtual std::optional<std::string> read(const std::string& path) = 0;
  // Names of the entries in a folder (without "." and ".."), or none when it cannot be listed.
  virtual std::optional<std::vector<std::string>> list(const std::string& folder) = 0;
};

// Everything the printing code touches, handed down by reference.
struct Platform {
  process::ToolRunner& tools;
  Clock& clock;
  NetworkConnector& network;
  JobStateSource& jobs;
  FileReader& files;
  std::function<std::optional<std::string>()> host_name;  // gethostname(), none on failure
};

}  // namespace tamrel::printer
