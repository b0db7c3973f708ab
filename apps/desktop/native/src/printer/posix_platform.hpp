#pragma once
// The real operating-system side of printing on Linux: steady clock, TCP sockets
// with time limits, the file system, and the CUPS scheduler's job states (libcups).

#include "printer/platform.hpp"

namespace tamrel::printer {

class SteadyClock : public Clock {
 public:
  time_point now() override;
  void sleep(std::chrono::milliseconds duration) override;
};

// getaddrinfo, then a non-blocking connect bounded by poll; writes use SO_SNDTIMEO
// and never raise SIGPIPE.
class PosixNetwork : public NetworkConnector {
 public:
  Resolution resolve(const std::string& host, int port) override;
  Result<std::unique_ptr<Connection>> connect(const Address& address, std::chrono::milliseconds limit) override;
};

class LocalFiles : public FileReader {
 public:
  std::optional<std::string> read(const std::string& path) override;
  std::optional<std::vector<std::string>> list(const std::string& folder) override;
};

// Asks the scheduler named by CUPS_SERVER (or the default one) for a job's state.
class CupsJobStates : public JobStateSource {
 public:
  JobEnd end_of(const std::string& queue, const std::string& job_id) override;
};

// gethostname(), none on failure.
std::optional<std::string> system_host_name();

// The process-wide real platform.
Platform& system_platform();

}  // namespace tamrel::printer
