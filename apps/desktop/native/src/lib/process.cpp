#include "lib/process.hpp"

#include "lib/posix.hpp"
#include "lib/system_text.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <ctime>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace tamrel::process {

namespace {

using posix::Fd;

// What one run gathers: everything collected and its failure, if any.
struct Progress {
  std::optional<Failure> failure;
  std::string error;
  Output output;

  [[nodiscard]] bool ok() const { return !failure; }
  void set(Failure kind, std::string text) {
    failure = kind;
    error = std::move(text);
  }
  // Keeps an earlier failure.
  void first(Failure kind, std::string text) {
    if (ok()) set(kind, std::move(text));
  }
  Run done() && {
    if (!failure) return std::move(output);
    return fail(RunError{*failure, std::move(error), std::move(output)});
  }
};

struct Pipe {
  Fd read;
  Fd write;
};

// Close-on-exec, so that a tool started by another thread never inherits our ends.
bool make_pipe(Pipe& pipe, int& error) {
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
    error = errno;
    return false;
  }
  pipe.read = Fd(fds[0]);
  pipe.write = Fd(fds[1]);
  return true;
}

// The caller's environment with the command's overrides applied.
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> entries;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    for (const auto& [key, value] : overrides) {
      if (entry.size() > key.size() && entry.substr(0, key.size()) == key && entry[key.size()] == '=') {
        replaced = true;
        break;
      }
    }
    if (!replaced) entries.emplace_back(entry);
  }
  for (const auto& [key, value] : overrides) entries.push_back(key + "=" + value);
  return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (auto& w : words) pointers.push_back(w.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Keeps SIGPIPE off this thread while we write to a tool's input; a write to a
// closed pipe then fails with EPIPE, and the pending signal is taken away again.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only_, &previous_);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;
  ~SigpipeBlock() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  void discard_pending() {
    timespec zero{};
    while (sigtimedwait(&pipe_only_, nullptr, &zero) == SIGPIPE) {
    }
  }

 private:
  sigset_t pipe_only_{};
  sigset_t previous_{};
};

class SpawnSetup {
 public:
  explicit SpawnSetup(bool own_group) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attrs_);
    // The tool starts with no blocked signals and SIGPIPE at its default, whatever
    // this program does with them.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attrs_, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attrs_, &defaults);
    // A process group of its own, so that ending the tool at its time limit also
    // ends whatever it started (a helper that keeps the pipes open, say).
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (own_group) {
      posix_spawnattr_setpgroup(&attrs_, 0);
      flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attrs_, flags);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attrs_);
  }
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attrs_{};
};

int remaining_ms(const std::optional<std::chrono::steady_clock::time_point>& deadline) {
  if (!deadline) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Appends what is available; closes the descriptor at end of output.
bool drain_into(Fd& fd, std::string& sink, int& error) {
  std::array<char, 8192> buffer{};
  ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
  if (n > 0) {
    sink.append(buffer.data(), static_cast<std::size_t>(n));
    return true;
  }
  if (n == 0) {
    fd.reset();
    return true;
  }
  if (errno == EINTR || errno == EAGAIN) return true;
  error = errno;
  fd.reset();
  return false;
}

// Whether pid is still our unreaped child, so that its id (and its group's) names
// no one else. After a failed wait it may have been reaped elsewhere (SIGCHLD
// ignored, a wait for any child) and the id handed to an unrelated process.
bool still_ours(pid_t pid) {
  siginfo_t info{};
  int waited = -1;
  do {
    waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (waited < 0 && errno == EINTR);
  return waited == 0;
}

// Ends the tool and everything in its process group, while the id is still ours.
void kill_tool(pid_t pid) {
  if (!still_ours(pid)) return;
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
}

// Waits until the tool has ended, without reaping it (its process group id stays
// reserved), at most until the deadline (none: for as long as it takes). Answers
// 1 when it ended, 0 at the deadline, -1 with errno on failure.
int wait_for_end(pid_t pid, const std::optional<std::chrono::steady_clock::time_point>& deadline) {
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    siginfo_t info{};
    int waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (deadline ? WNOHANG : 0));
    if (waited < 0 && errno == EINTR) continue;
    if (waited < 0) return -1;
    if (info.si_pid == pid) return 1;
    if (std::chrono::steady_clock::now() >= *deadline) return 0;
    std::this_thread::sleep_for(std::min(
        pause, std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now()) +
                   std::chrono::milliseconds(1)));
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

// Starts the command's program with setup; 0 or the system's error number.
int spawn(const Command& command, SpawnSetup& setup, pid_t& pid) {
  // Last of the file actions: only the standard streams reach the program; a
  // descriptor some library opened without close-on-exec (curl's wake-up pair, say)
  // stays with us.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions_, STDERR_FILENO + 1);
  std::vector<std::string> argv_words;
  argv_words.push_back(command.program);
  argv_words.insert(argv_words.end(), command.args.begin(), command.args.end());
  auto argv = pointers_to(argv_words);
  auto env_words = environment_with(command.env);
  auto envp = pointers_to(env_words);
  bool has_slash = command.program.find('/') != std::string::npos;
  return has_slash
             ? posix_spawn(&pid, command.program.c_str(), &setup.actions_, &setup.attrs_, argv.data(), envp.data())
             : posix_spawnp(&pid, command.program.c_str(), &setup.actions_, &setup.attrs_, argv.data(), envp.data());
}

// Waits for the program to end (killing it at the deadline) and reaps it.
void finish(pid_t pid, const std::optional<std::chrono::steady_clock::time_point>& deadline, bool own_group,
            bool timed_out, Progress& result) {
  auto end_program = [&] { own_group ? kill_tool(pid) : static_cast<void>(::kill(pid, SIGKILL)); };
  // A tool may close its output and go on running: the time limit holds for its
  // end too, not only for its output.
  const int ended = wait_for_end(pid, timed_out ? std::nullopt : deadline);
  if (ended < 0) {
    // Not ours to wait for any more: its id may name another process (or group)
    // by now, so nothing is signalled.
    result.first(Failure::Wait, system_text(errno));
    return;
  }
  if (ended == 0) {
    timed_out = true;
    end_program();
  }
  // Helpers the tool left behind in its group go with it (the group's id is still
  // the unreaped tool's, so it names no one else).
  if (own_group) ::kill(-pid, SIGKILL);
  int status = 0;
  pid_t waited = -1;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    result.first(Failure::Wait, system_text(errno));
    return;
  }
  if (WIFEXITED(status)) {
    result.output.exited = true;
    result.output.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.output.signal = WTERMSIG(status);
  }
  if (timed_out) result.first(Failure::TimedOut, system_text(ETIMEDOUT));
}

std::optional<std::chrono::steady_clock::time_point> deadline_of(const Command& command) {
  if (!command.time_limit) return std::nullopt;
  return std::chrono::steady_clock::now() + *command.time_limit;
}

// The caller's streams: nothing to pass on, only the end to wait for.
Run run_inherited(const Command& command) {
  Progress result;
  SpawnSetup setup(false);
  pid_t pid = -1;
  if (int error = spawn(command, setup, pid); error != 0) {
    result.set(Failure::Start, system_text(error));
    return std::move(result).done();
  }
  finish(pid, deadline_of(command), false, false, result);
  return std::move(result).done();
}

}  // namespace

Run SpawnRunner::run(const Command& command) {
  if (command.streams == Streams::inherited) return run_inherited(command);
  Progress result;
  int error = 0;
  Pipe out;
  Pipe err;
  Pipe in;
  bool pipes_ok = make_pipe(out, error) && make_pipe(err, error) && (!command.input || make_pipe(in, error));
  if (!pipes_ok) {
    result.set(Failure::Start, system_text(error));
    return std::move(result).done();
  }

  SpawnSetup setup(true);
  if (command.input) {
    posix_spawn_file_actions_adddup2(&setup.actions_, in.read.get(), STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&setup.actions_, out.write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions_, err.write.get(), STDERR_FILENO);

  pid_t pid = -1;
  if (int spawn_error = spawn(command, setup, pid); spawn_error != 0) {
    result.set(Failure::Start, system_text(spawn_error));
    return std::move(result).done();
  }
  out.write.reset();
  err.write.reset();
  in.read.reset();

  const auto deadline = deadline_of(command);

  SigpipeBlock no_sigpipe;
  std::string_view pending = command.input ? std::string_view(*command.input) : std::string_view();
  if (in.write.valid()) {
    ::fcntl(in.write.get(), F_SETFL, ::fcntl(in.write.get(), F_GETFL) | O_NONBLOCK);
    if (pending.empty()) in.write.reset();
  }

  bool timed_out = false;
  while (out.read.valid() || err.read.valid() || in.write.valid()) {
    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    auto watch = [&](const Fd& fd, short events) {
      if (fd.valid()) fds[count++] = pollfd{fd.get(), events, 0};
    };
    watch(out.read, POLLIN);
    watch(err.read, POLLIN);
    watch(in.write, POLLOUT);
    int ready = ::poll(fds.data(), count, remaining_ms(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      result.set(Failure::Wait, system_text(errno));
      kill_tool(pid);
      break;
    }
    if (ready == 0) {
      timed_out = true;
      kill_tool(pid);
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      int fd = fds[i].fd;
      if (fd == in.write.get()) {
        ssize_t n = ::write(fd, pending.data(), pending.size());
        if (n >= 0) {
          pending.remove_prefix(static_cast<std::size_t>(n));
          if (pending.empty()) in.write.reset();  // the tool sees the end of its input
        } else if (errno != EINTR && errno != EAGAIN) {
          int write_error = errno;
          if (write_error == EPIPE) no_sigpipe.discard_pending();
          result.set(Failure::Input, system_text(write_error));
          in.write.reset();
        }
      } else {
        Fd& source = fd == out.read.get() ? out.read : err.read;
        std::string& sink = fd == out.read.get() ? result.output.out : result.output.err;
        int read_error = 0;
        if (!drain_into(source, sink, read_error)) result.first(Failure::Wait, system_text(read_error));
      }
    }
    if (result.output.out.size() + result.output.err.size() > command.output_limit) {
      result.first(Failure::TooMuchOutput, "output larger than " + std::to_string(command.output_limit) + " bytes");
      kill_tool(pid);
      break;
    }
  }

  finish(pid, deadline, true, timed_out, result);
  return std::move(result).done();
}

ToolRunner& system_runner() {
  static SpawnRunner runner;
  return runner;
}

Result<int> start(const Command& command) {
  SpawnSetup setup(false);
  pid_t pid = -1;
  if (int error = spawn(command, setup, pid); error != 0) return make_error(system_text(error));
  return static_cast<int>(pid);
}

}  // namespace tamrel::process
