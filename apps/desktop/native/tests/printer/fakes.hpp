/*
 * Implements the printing platform's interfaces in memory, so the print code can be driven without
 * processes, sockets or real waiting. ScriptedTools stamps each recorded call with FakeClock's
 * elapsed time, which lets tests assert when a tool ran. FakeNetwork hands out FakeConnections
 * that all append to its one received string, and FakePlatform wires every piece into a single
 * Platform. FakePlatform declares clock before tools and all the parts before platform, so each
 * reference is bound to an object that already exists.
 */
#pragma once
// Fakes of the printing platform: a clock that moves only when slept on, a tool
// runner answering from a script, a network, job states and files held in memory.

#include "printer/platform.hpp"

#include <netinet/in.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tamrel::printer::testing {

using namespace std::chrono_literals;

class FakeClock : public Clock {
 public:
  time_point now() override { return now_; }
  // Sleeping returns at once. Adding d to now_ is the only way time passes, so a loop that sleeps
  // 400 ms 38 times ends at exactly 15200 ms.
  void sleep(std::chrono::milliseconds d) override { now_ += d; }
  [[nodiscard]] std::chrono::milliseconds elapsed() const {
    // now_ starts at a default time_point, so this is the sum of every sleep so far.
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - time_point{});
  }

 private:
  time_point now_{};
};

struct ToolCall {
  std::string line;  // program and args joined by single blanks
  process::Command command;
  std::chrono::milliseconds at{};  // on the fake clock
};

// Answers each run from the first handler whose key is a prefix of the call's line;
// a call without a handler fails to start.
class ScriptedTools : public process::ToolRunner {
 public:
  using Handler = std::function<process::Run(const process::Command&)>;
  explicit ScriptedTools(FakeClock& clock) : clock_(clock) {}

  // Handlers keep their order of registration and run takes the first prefix that matches. "lp "
  // does not match "lpstat -o Zebra", because the third character there is 's', not a blank.
  void on(const std::string& line_prefix, Handler handler) { handlers_.emplace_back(line_prefix, std::move(handler)); }
  void on(const std::string& line_prefix, std::string out) {
    // out is captured by value, so the handler does not depend on the caller's string. Every
    // matching call answers with the same successful output.
    on(line_prefix, [out](const process::Command&) { return said(out); });
  }

  process::Run run(const process::Command& command) override {
    // Parts are joined with no quoting. The args {"-p", " -x"} give the line "lpstat -p  -x", with
    // two blanks.
    std::string line = command.program;
    for (const auto& a : command.args) line += " " + a;
    // The call is recorded before matching, so calls that then fail to start are counted too.
    calls.push_back({line, command, clock_.elapsed()});
    for (const auto& [prefix, handler] : handlers_) {
      // A line shorter than the prefix never matches. An empty prefix matches every line.
      if (line.compare(0, prefix.size(), prefix) == 0) return handler(command);
    }
    // An unscripted program answers like one that cannot be found.
    return fail(process::RunError{process::Failure::Start, "No such file or directory", {}});
  }

  // Builds a run that exited with code. With the defaults it is a success that printed out and
  // nothing on stderr.
  static process::Run said(std::string out, std::string err = {}, int code = 0) {
    process::Output output;
    output.out = std::move(out);
    output.err = std::move(err);
    output.exited = true;
    output.exit_code = code;
    return output;
  }

  [[nodiscard]] std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.line);
    return out;
  }
  [[nodiscard]] int count(const std::string& prefix) const {
    int n = 0;
    // Uses the same prefix rule as run, so count("lp ") leaves out the lpstat calls.
    for (const auto& c : calls) n += c.line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
  }

  std::vector<ToolCall> calls;

 private:
  FakeClock& clock_;
  std::vector<std::pair<std::string, Handler>> handlers_;
};

class FakeConnection : public Connection {
 public:
  // sink is not owned and must outlive the connection. FakeNetwork passes its own received.
  explicit FakeConnection(std::string* sink, std::optional<std::string> write_error)
      : sink_(sink), write_error_(std::move(write_error)) {}
  Result<void> set_write_timeout(std::chrono::milliseconds) override { return {}; }
  Result<void> write_all(std::string_view bytes) override {
    // While write_error is set, every write fails and nothing is appended.
    if (write_error_) return make_error(*write_error_);
    sink_->append(bytes);
    return {};
  }

 private:
  std::string* sink_;
  std::optional<std::string> write_error_;
};

// Addresses are IPv4 127.0.0.N; `refuse` lists the N that refuse connections.
class FakeNetwork : public NetworkConnector {
 public:
  bool resolve_fails = false;
  // By default there is one address, 127.0.0.1.
  std::vector<int> hosts{1};
  std::vector<int> refuse;
  std::optional<std::string> write_error;
  std::string received;
  std::vector<int> tried;
  std::vector<std::chrono::milliseconds> limits;

  Resolution resolve(const std::string&, int) override {
    Resolution r;
    // Only the flag is set: the addresses are still filled in, and the code under test decides
    // which one counts.
    r.failed = resolve_fails;
    for (int n : hosts) {
      Address a;
      auto* in = reinterpret_cast<sockaddr_in*>(&a.storage);
      in->sin_family = AF_INET;
      in->sin_addr.s_addr = htonl(0x7F000000u | static_cast<unsigned>(n));
      a.length = sizeof(sockaddr_in);
      r.addresses.push_back(a);
    }
    return r;
  }
  Result<std::unique_ptr<Connection>> connect(const Address& a, std::chrono::milliseconds limit) override {
    // Reverses resolve's encoding, reading the last octet back as n.
    int n = static_cast<int>(ntohl(reinterpret_cast<const sockaddr_in*>(&a.storage)->sin_addr.s_addr) & 0xFF);
    // Each attempt is logged before the refusal check, so refused attempts show up in tried and
    // limits.
    tried.push_back(n);
    limits.push_back(limit);
    if (std::find(refuse.begin(), refuse.end(), n) != refuse.end()) return make_error("Connection refused");
    // All connections share received, so bytes from several prints run together in one string.
    return std::unique_ptr<Connection>(std::make_unique<FakeConnection>(&received, write_error));
  }
};

class FakeJobStates : public JobStateSource {
 public:
  JobEnd end = JobEnd::Completed;
  std::vector<std::string> asked;
  // The queue is ignored. Every job gets the same end, and each job id asked for is recorded.
  JobEnd end_of(const std::string&, const std::string& job) override {
    asked.push_back(job);
    return end;
  }
};

class FakeFiles : public FileReader {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, std::vector<std::string>> folders;
  std::optional<std::string> read(const std::string& path) override {
    auto it = files.find(path);
    // Unknown paths and folders read as absent, not as empty.
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::vector<std::string>> list(const std::string& folder) override {
    auto it = folders.find(folder);
    if (it == folders.end()) return std::nullopt;
    return it->second;
  }
};

// A platform made of the fakes above.
struct FakePlatform {
  FakeClock clock;
  ScriptedTools tools{clock};
  FakeNetwork network;
  FakeJobStates jobs;
  FakeFiles files;
  std::optional<std::string> host = std::string("vm");
  // The lambda reads host through this on every call, so a test can change host after
  // construction.
  Platform platform{tools, clock, network, jobs, files, [this] { return host; }};
};

}  // namespace tamrel::printer::testing
