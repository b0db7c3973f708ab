/*
 * Keeps command entries in a name-ordered map and runs a chosen entry either directly or on the
 * runtime's blocking pool, turning exceptions into error answers. A worker's answer, or the
 * refusal when no thread starts, is posted back to the main thread.
 */
#include "lib/command_table.hpp"

#include <exception>
#include <memory>
#include <stdexcept>

namespace tamrel {

namespace {

void run_guarded(const Command& command, const nlohmann::json& args, const nlohmann::json& options,
                 const Reply& reply) {
  // Any exception from the body becomes a failure answer; one not derived from std::exception gets
  // a fixed text.
  try {
    command.run(args, options, reply);
  } catch (const std::exception& e) {
    reply(CommandResult::failure(e.what()));
  } catch (...) {
    reply(CommandResult::failure("unexpected native error"));
  }
}

}  // namespace

void CommandTable::add(Command command) {
  if (command.name.empty() || !command.run) throw std::logic_error("a command needs a name and a body");
  if (commands_.contains(command.name)) throw std::logic_error("two commands named " + command.name);
  // The key is copied first so it cannot depend on whether command.name was already moved out when
  // emplace's arguments are evaluated.
  std::string name = command.name;
  commands_.emplace(std::move(name), std::move(command));
}

const Command* CommandTable::find(std::string_view name) const {
  // The std::less<> comparator lets a string_view be looked up without building a std::string.
  auto found = commands_.find(name);
  return found == commands_.end() ? nullptr : &found->second;
}

std::size_t CommandTable::largest_message() const {
  // Starting at kSmallMessage keeps the result at 1 MiB or more, even for an empty table.
  std::size_t largest = kSmallMessage;
  for (const auto& [name, command] : commands_) largest = std::max(largest, command.max_message);
  return largest;
}

void CommandTable::off_main(std::function<void()> work, const std::function<void(std::string)>& refused) const {
  try {
    runtime().spawn_blocking(std::move(work));
  } catch (const std::exception& e) {
    refused(e.what());  // no thread could be started; the work never runs
  }
}

void CommandTable::run(const Command& command, nlohmann::json args, nlohmann::json options, Reply reply) const {
  if (command.runs_on == RunsOn::main) return run_guarded(command, args, options, reply);
  // The reply is shared so that it survives whichever path answers; exactly one does.
  auto shared_reply = std::make_shared<Reply>(std::move(reply));
  MainThread* main = &main_thread_;
  auto to_main = [main, shared_reply](CommandResult result) {
    main->post([shared_reply, result = std::move(result)]() mutable { (*shared_reply)(std::move(result)); });
  };
  // The arguments sit behind a shared pointer so every copy of the closure shares them. The entry
  // is captured by reference, so it must stay in the table until the work ends.
  auto call = std::make_shared<std::pair<nlohmann::json, nlohmann::json>>(std::move(args), std::move(options));
  off_main([&command, call, to_main] { run_guarded(command, call->first, call->second, to_main); },
           [to_main](std::string error) { to_main(CommandResult::failure(std::move(error))); });
}

std::string too_large_text(std::size_t size, std::string_view taker, std::size_t limit) {
  std::string text = "the message is " + std::to_string(size) + " bytes; ";
  // too_large_text(2000000, "the bridge", 1048576) gives "the message is 2000000 bytes; the bridge
  // takes at most 1048576".
  return text.append(taker).append(" takes at most ").append(std::to_string(limit));
}

}  // namespace tamrel
