#pragma once
// The one table of the page's commands: each entry states its name, who may call
// it, the thread it runs on, the largest bridge message it accepts and how it reads
// its arguments. Adding a command is adding one entry; the bridge's rules (checked
// sender, size limit, one answer) then hold for it as for every other.
//
// Threads: add() while the program is set up, before the first call; find() and
// run() on the main thread. A worker command's answer is posted to the main thread.

#include "lib/command_result.hpp"
#include "lib/result.hpp"
#include "lib/runtime.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tamrel {

using Reply = std::function<void(CommandResult)>;

enum class RunsOn {
  main,    // to completion on the main thread (quick work only)
  worker,  // on the runtime's pool for blocking work, the main thread left free
};

enum class Grant {
  app_window,  // the application page in the window "main"
  capability,  // the window's capability must name the command
};

// The largest bridge message of a command that names none: far above any call of
// plain texts, and small enough to read on the main thread.
inline constexpr std::size_t kSmallMessage = std::size_t{1} << 20;

struct Command {
  std::string name;
  Grant grant = Grant::app_window;
  RunsOn runs_on = RunsOn::main;
  std::size_t max_message = kSmallMessage;
  // Reads the arguments and runs the command, answering through the reply. An
  // exception is answered as an error; the caller makes sure only one answer counts.
  std::function<void(const nlohmann::json& args, const nlohmann::json& options, const Reply& reply)> run;
};

// An entry whose arguments are read by `read` (its error is the answer, and the
// command does not run) and handed to `body`.
template <class Args>
Command command(std::string name, Grant grant, RunsOn runs_on, std::size_t max_message,
                std::function<Result<Args>(const nlohmann::json& args)> read,
                std::function<CommandResult(Args& args)> body) {
  return Command{std::move(name), grant, runs_on, max_message,
                 [read = std::move(read), body = std::move(body)](const nlohmann::json& args, const nlohmann::json&,
                                                                  const Reply& reply) {
                   auto read_args = read(args);
                   if (!read_args) return reply(CommandResult::failure(read_args.error()));
                   reply(body(read_args.value()));
                 }};
}

class CommandTable {
 public:
  // runtime may be null: the shared runtime is then used for worker commands.
  explicit CommandTable(MainThread& main_thread, Runtime* runtime = nullptr)
      : main_thread_(main_thread), runtime_(runtime) {}

  // Throws std::logic_error for a second entry of one name or an entry that cannot run.
  void add(Command command);
  [[nodiscard]] const Command* find(std::string_view name) const;
  [[nodiscard]] const std::map<std::string, Command, std::less<>>& commands() const { return commands_; }
  // The largest message any command accepts: the bridge refuses longer ones unread.
  [[nodiscard]] std::size_t largest_message() const;

  // Runs the command on its thread; the reply is called once, on the main thread
  // for a worker command (also when no thread can take it).
  void run(const Command& command, nlohmann::json args, nlohmann::json options, Reply reply) const;
  // Runs work on the pool for blocking work, or, when no thread can take it, calls
  // refused with the reason (on the calling thread) and never runs it.
  void off_main(std::function<void()> work, const std::function<void(std::string)>& refused) const;

  MainThread& main_thread() const { return main_thread_; }

 private:
  Runtime& runtime() const { return runtime_ != nullptr ? *runtime_ : Runtime::shared(); }

  MainThread& main_thread_;
  Runtime* runtime_;
  std::map<std::string, Command, std::less<>> commands_;
};

// "the message is N bytes; COMMAND takes at most M" / "… the bridge takes at most M".
std::string too_large_text(std::size_t size, std::string_view taker, std::size_t limit);

}  // namespace tamrel
