#pragma once
// Starting programs, the program's one way to do it: argv as separate words (never
// a shell), environment overrides, optional standard input, captured standard
// output and error (or the caller's own streams), the exit status and an optional
// time limit. The runner is an interface so that the code that drives tools can be
// tested with a scripted fake.
// Thread-safe: several runs may be in progress at once from different threads.

#include "lib/result.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamrel::process {

// How a program's standard streams are connected.
enum class Streams {
  // Input from Command::input (or nothing), output and errors collected in Output;
  // the program leads a process group of its own, ended with it at its time limit.
  captured,
  // The caller's own streams and process group (pkexec's prompt, a new instance of
  // the program); nothing is collected and Command::input is not used.
  inherited,
};

// Far above what the tools the program starts write (queue lists, status lines).
inline constexpr std::size_t kOutputLimit = std::size_t{16} << 20;

struct Command {
  std::string program;                                   // looked up on PATH unless it holds a "/"
  std::vector<std::string> args;                         // without the program name
  std::vector<std::pair<std::string, std::string>> env;  // set on top of the caller's environment
  std::optional<std::string> input;                      // standard input; none: connected to nothing
  std::optional<std::chrono::milliseconds> time_limit;   // the program is killed when it runs longer
  Streams streams = Streams::captured;
  // Captured output (standard output and error together) beyond this many bytes
  // ends the program: a tool gone wrong cannot fill the memory.
  std::size_t output_limit = kOutputLimit;
};

struct Output {
  std::string out;      // standard output, raw bytes
  std::string err;      // standard error, raw bytes
  int exit_code = -1;   // valid when exited is true
  bool exited = false;  // false when it ended by a signal
  int signal = 0;       // the signal that ended it, when exited is false
  [[nodiscard]] bool success() const { return exited && exit_code == 0; }
};

enum class Failure {
  Start,          // the program could not be started (not found, not executable, no resources)
  Input,          // writing standard input failed; the program was still waited for
  Wait,           // waiting for the program or reading its output failed
  TimedOut,       // the time limit passed; the program was killed and waited for
  TooMuchOutput,  // it wrote more than Command::output_limit; it was killed and waited for
};

struct RunError {
  Failure kind = Failure::Start;
  std::string text;  // the system's text of the failure
  Output output;     // what was collected before it failed (all of it after an Input failure)
};

// The program's output and how it ended, or why the run failed. A program that
// ran and ended badly (a non-zero exit, a signal) is an Output: what it wrote to
// its error stream is the caller's to read.
using Run = Result<Output, RunError>;

class ToolRunner {
 public:
  virtual ~ToolRunner() = default;
  // Blocks until the program has ended (or was killed at its time limit).
  virtual Run run(const Command& command) = 0;
};

// posix_spawn with close-on-exec pipes, so that concurrent runs never hold each
// other's pipe ends open. SIGPIPE never reaches the caller when the program closes
// its input early: the write reports "Broken pipe" instead.
class SpawnRunner : public ToolRunner {
 public:
  Run run(const Command& command) override;
};

// The process-wide real runner.
ToolRunner& system_runner();

// Starts command with the caller's streams and process group (whatever its
// `streams` says) and does not wait for it: the program's new instance on restart.
// Its process id, or the system's text of the failure.
Result<int> start(const Command& command);

}  // namespace tamrel::process
