/*
 * Implements the printing layer's operating-system interfaces on Linux and joins them, with the
 * process tool runner and gethostname, into one Platform that system_platform builds once and
 * hands out by reference. Network printing resolves a host with getaddrinfo, connects a
 * non-blocking socket bounded by poll, then switches the socket back to blocking so that writes
 * are bounded by SO_SNDTIMEO instead. File access reads whole files and lists folders. Job states
 * come from one IPP Get-Job-Attributes request per call, over a connection opened and closed
 * within that call.
 */
#include "printer/posix_platform.hpp"

#include "lib/files.hpp"
#include "lib/posix.hpp"
#include "lib/process.hpp"
#include "lib/system_text.hpp"

#include <cups/cups.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <thread>
#include <utility>

namespace tamrel::printer {

namespace {

class SocketConnection : public Connection {
 public:
  explicit SocketConnection(posix::Fd fd) : fd_(std::move(fd)) {}

  Result<void> set_write_timeout(std::chrono::milliseconds limit) override {
    timeval tv{};
    // The limit is split into seconds and microseconds; e.g. 2500 ms becomes 2 s and 500000 µs.
    // Zero leaves sends with no time-out.
    tv.tv_sec = static_cast<time_t>(limit.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    if (::setsockopt(fd_.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) return make_error(system_text(errno));
    return {};
  }

  Result<void> write_all(std::string_view bytes) override {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end
      // the process; a partial send loops on the remaining bytes.
      ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n >= 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (errno == EINTR) continue;
      // The send time-out surfaces as "would block"; call it what it is.
      int code = (errno == EAGAIN || errno == EWOULDBLOCK) ? ETIMEDOUT : errno;
      return make_error(system_text(code));
    }
    return {};
  }

 private:
  posix::Fd fd_;
};

bool set_blocking(int fd, bool blocking) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  // Only O_NONBLOCK changes; every other status flag is written back as read.
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ::fcntl(fd, F_SETFL, flags) == 0;
}

// Waits until a non-blocking connect has finished; 0 or the failure's errno.
int finish_connect(int fd, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // The remaining time is recomputed on each pass, so an interrupted poll does not restart the
    // full limit; less than 1 ms left truncates to 0 and counts as timed out.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    int failure = 0;
    socklen_t size = sizeof failure;
    // Writability only says the attempt ended; SO_ERROR holds 0 on success or the errno of the
    // failure.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0) return errno;
    return failure;
  }
}

std::optional<int> job_number(const std::string& job_id) {
  // Takes the digits after the last dash, or the whole id without one: "Zebra-12" and "12" give
  // 12. "Zebra-", "Zebra-1x", "Zebra-0" and numbers past INT_MAX give none.
  auto dash = job_id.rfind('-');
  std::string_view digits =
      dash == std::string::npos ? std::string_view(job_id) : std::string_view(job_id).substr(dash + 1);
  int number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number <= 0) return std::nullopt;
  return number;
}

}  // namespace

Clock::time_point SteadyClock::now() { return std::chrono::steady_clock::now(); }

void SteadyClock::sleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

Resolution PosixNetwork::resolve(const std::string& host, int port) {
  Resolution resolution;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  auto service = std::to_string(port);
  // Any getaddrinfo error marks the name as failed; otherwise every returned address is kept in
  // the resolver's order.
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
    resolution.failed = true;
    return resolution;
  }
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    Address address;
    // sockaddr_storage is large enough for any address family, so ai_addrlen bytes fit.
    std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
    address.length = a->ai_addrlen;
    resolution.addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  return resolution;
}

Result<std::unique_ptr<Connection>> PosixNetwork::connect(const Address& address, std::chrono::milliseconds limit) {
  // SOCK_CLOEXEC keeps the socket out of tools this process starts; SOCK_NONBLOCK makes connect
  // return at once so that limit can bound the wait.
  int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return make_error(system_text(errno));
  auto connection = std::make_unique<SocketConnection>(posix::Fd(fd));  // closes fd on every path
  int failure = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
    // A connect that completes at once needs no wait; EINPROGRESS means it goes on in the
    // background and finish_connect waits up to limit.
    failure = errno == EINPROGRESS ? finish_connect(fd, limit) : errno;
  }
  if (failure != 0) return make_error(system_text(failure));
  // Back to blocking so that write_all's sends wait, bounded only by set_write_timeout.
  if (!set_blocking(fd, true)) return make_error(system_text(errno));
  return std::unique_ptr<Connection>(std::move(connection));
}

std::optional<std::string> LocalFiles::read(const std::string& path) { return read_file(path); }

std::optional<std::vector<std::string>> LocalFiles::list(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> names;
  // readdir is safe for a stream no other thread reads.
  while (dirent* entry = ::readdir(dir)) {  // NOLINT(concurrency-mt-unsafe)
    std::string_view name(entry->d_name);
    // Entries come in readdir's order.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

JobEnd CupsJobStates::end_of(const std::string& /*queue*/, const std::string& job_id) {
  auto number = job_number(job_id);
  // An id without a positive job number cannot be asked about and counts as not completed, as does
  // an unreachable scheduler below.
  if (!number) return JobEnd::NotCompleted;
  // A connection of our own, closed at once: the pool thread keeps nothing open.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (http == nullptr) return JobEnd::NotCompleted;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  // The queue argument is unused: the job URI names a job by its number alone.
  std::string job_uri = "ipp://localhost/jobs/" + std::to_string(*number);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, job_uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
  ipp_t* response = cupsDoRequest(http, request, "/");  // frees the request
  JobEnd end = JobEnd::NotCompleted;
  if (response != nullptr) {
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    // Only the completed state counts; any other state, a missing attribute or a failed request
    // leaves NotCompleted.
    if (state != nullptr && ippGetInteger(state, 0) == IPP_JSTATE_COMPLETED) end = JobEnd::Completed;
    ippDelete(response);
  }
  httpClose(http);
  return end;
}

std::optional<std::string> system_host_name() {
  std::array<char, HOST_NAME_MAX + 1> name{};
  // Passing one byte less than the zero-filled buffer keeps the result terminated even when a long
  // name is cut short.
  if (::gethostname(name.data(), name.size() - 1) != 0) return std::nullopt;
  return std::string(name.data());
}

Platform& system_platform() {
  // Function statics are initialized on the first call and live until exit, so the references
  // Platform holds stay valid for every caller.
  static SteadyClock clock;
  static PosixNetwork network;
  static CupsJobStates jobs;
  static LocalFiles files;
  static Platform platform{process::system_runner(), clock, network, jobs, files, system_host_name};
  return platform;
}

}  // namespace tamrel::printer
