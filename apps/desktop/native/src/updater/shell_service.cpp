/*
 * Exposes the updater to the page as a shell service. init builds the updater once through the
 * injected factory; a failure is remembered rather than stopping start-up. handle routes "check"
 * and "download_and_install" and refuses the two other known commands, and both routed commands
 * run their network work through the injected spawn so the calling thread is not held. A check
 * puts the found release in the host's resource table and answers with its rid;
 * download_and_install looks that rid up later and streams progress through a channel the page
 * opened. The offered rid and its mutex sit behind shared pointers so spawned work can update them
 * after the call returns.
 */
#include "updater/shell_service.hpp"

#include "lib/args.hpp"
#include "lib/runtime.hpp"
#include "updater/scratch.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tamrel::updater {
namespace {

using nlohmann::json;

// Accepts a non-empty name made only of letters, digits and the token punctuation in kTokenExtras:
// "X-Api-Key" passes, "X Api" fails on the space, and "" fails.
bool valid_header_name(const std::string& name) {
  static constexpr std::string_view kTokenExtras = "!#$%&'*+-.^_`|~";
  // The lambda takes unsigned char so that bytes above 127 reach isalnum as non-negative values,
  // which isalnum requires.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || kTokenExtras.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

bool valid_header_value(const std::string& value) {
  // Refuses CR, LF and NUL so that a value cannot end its header line and start another; anything
  // else, including an empty value, is accepted.
  return std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// The header, or why it cannot be sent.
Result<net::Header> make_header(const json& name, const json& value) {
  if (!name.is_string() || !value.is_string()) return make_error("names and values must be texts");
  net::Header header{name.get<std::string>(), value.get<std::string>()};
  if (!valid_header_name(header.name)) return make_error("invalid header name: " + header.name);
  if (!valid_header_value(header.value)) return make_error("invalid value for header " + header.name);
  return header;
}

// Builds the answer to a successful check: the rid the page passes back to download_and_install,
// the running and offered versions, and date and notes as JSON null when the release has none.
json release_answer(std::uint32_t rid, const std::string& current, const Release& release) {
  return json{{"rid", rid},
              {"currentVersion", current},
              {"version", release.version},
              {"date", release.pub_date ? json(*release.pub_date) : json(nullptr)},
              {"body", release.notes ? json(*release.notes) : json(nullptr)},
              {"rawJson", release.raw}};
}

// Stands in for the installer when the program is not an installed copy (a
// development build): looking for releases works, installing says why it cannot.
class NoInstallation : public Installer {
 public:
  explicit NoInstallation(std::string why) : why_(std::move(why)) {}
  // Every install fails with the reason layout_for_program gave, so a check can still find
  // releases.
  Result<void> install(const std::filesystem::path&, const std::string&) override { return make_error(why_); }

 private:
  std::string why_;
};

}  // namespace

// The first bad entry fails the whole argument, with a message naming the command and "headers".
// An object such as {"A":"1"} gives one header per key, in the object's iteration order. An array
// must be [["A","1"],["B","2"]] in shape.
Result<std::vector<net::Header>> read_headers(const json& args, std::string_view command) {
  auto invalid = [command](const std::string& reason) {
    return make_error(args::error_text(command, "headers", reason));
  };
  std::vector<net::Header> headers;
  auto found = args.find("headers");
  if (found == args.end() || found->is_null()) return headers;
  if (found->is_object()) {
    for (const auto& [name, value] : found->items()) {
      auto header = make_header(name, value);
      if (!header) return invalid(header.error());
      headers.push_back(std::move(header).value());
    }
    return headers;
  }
  // A string, number or boolean in place of the headers ends here.
  if (!found->is_array()) return invalid("expected a list of name and value pairs");
  for (const auto& pair : *found) {
    // A pair with missing or extra items, such as ["A"] or ["A","1","2"], is refused rather than
    // cut to fit.
    if (!pair.is_array() || pair.size() != 2) return invalid("expected a list of name and value pairs");
    auto header = make_header(pair[0], pair[1]);
    if (!header) return invalid(header.error());
    headers.push_back(std::move(header).value());
  }
  return headers;
}

UpdaterService::UpdaterService(Factory factory, Spawn spawn) : factory_(std::move(factory)), spawn_(std::move(spawn)) {}

Result<void> UpdaterService::init(shell::ServiceHost& host) {
  // host_ is set even when the factory fails; handle then answers with unavailable_ because
  // updater_ stays empty.
  host_ = &host;
  auto made = factory_(host.context());
  // A broken update setting must not keep the program from starting; every
  // updater call reports it instead.
  if (made)
    updater_ = std::move(made).value();
  else
    unavailable_ = "updater not configured: " + made.error();
  return {};
}

// Returns false only for commands it does not know, so the host can offer them elsewhere. Each of
// the four known commands gets exactly one answer through reply, given at once or from spawned
// work.
bool UpdaterService::handle(const shell::ServiceCall& call, shell::ServiceReply reply) {
  const bool known = call.command == "check" || call.command == "download_and_install" || call.command == "download" ||
                     call.command == "install";
  if (!known) return false;
  // The generic text covers the case where no reason was recorded, such as a call arriving before
  // init.
  if (!updater_ || host_ == nullptr) {
    reply(CommandResult::failure(unavailable_.empty() ? "updater not available" : unavailable_));
  } else if (call.command == "check") {
    check(call, std::move(reply));
  } else if (call.command == "download_and_install") {
    download_and_install(call, std::move(reply));
  } else {
    // Separate download and install are granted but unused: the page installs in one step.
    reply(CommandResult::failure("not supported"));
  }
  return true;
}

void UpdaterService::run_answered(shell::ServiceReply reply, std::function<void(const shell::ServiceReply&)> work) {
  // Shared so that whichever side answers (the work, or the refusal below) answers once.
  auto answer = std::make_shared<shell::ServiceReply>(std::move(reply));
  // The reply already sits behind the shared pointer, so the catch below can still answer after
  // the lambda has taken its own copy.
  try {
    spawn_([work = std::move(work), answer] { work(*answer); });
  } catch (const std::exception& e) {
    (*answer)(CommandResult::failure(std::string("cannot start the update work: ") + e.what()));
  }
}

void UpdaterService::check(const shell::ServiceCall& call, shell::ServiceReply reply) {
  // Headers are checked on the calling thread, so a bad argument is answered without spawning any
  // work.
  auto headers = read_headers(call.args, call.command);
  if (!headers) return reply(CommandResult::failure(headers.error()));
  // Everything the work needs is captured by value (shared pointers and the host pointer), so the
  // spawned task never reads members of this object.
  run_answered(std::move(reply), [updater = updater_, host = host_, offered = offered_, offered_mutex = offered_mutex_,
                                  headers = std::move(headers).value()](const shell::ServiceReply& reply) {
    auto found = updater->check(headers);
    if (!found) return reply(CommandResult::failure(found.error()));
    // A null success means no newer release: Updater::check returned an empty optional.
    if (!found.value()) return reply(CommandResult::success(nullptr));
    Release release = std::move(*found.value());
    // The resource keeps its own copy of the release; the answer below reads from that copy.
    auto held = std::make_shared<ReleaseResource>(release);
    std::uint32_t rid = host->resources().add(held);
    {
      std::lock_guard lock(*offered_mutex);
      if (*offered) {
        auto earlier = host->resources().get<ReleaseResource>(**offered);
        if (earlier && !earlier->install_asked) host->resources().close(**offered);
      }
      *offered = rid;
    }
    reply(CommandResult::success(release_answer(rid, updater->current_version(), held->release)));
  });
}

void UpdaterService::download_and_install(const shell::ServiceCall& call, shell::ServiceReply reply) {
  // The rid must be an unsigned JSON integer that fits in 32 bits: 4294967296, -1 and 5.5 are all
  // refused.
  auto rid = call.args.find("rid");
  if (rid == call.args.end() || !rid->is_number_unsigned() ||
      rid->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
    return reply(CommandResult::failure(args::error_text(call.command, "rid", "expected a resource id")));
  auto held = host_->resources().get<ReleaseResource>(rid->get<std::uint32_t>());
  if (!held) return reply(CommandResult::failure("update release not found (it may have been closed)"));
  // The flag is set before the channel and headers are read. A call that then fails on those still
  // keeps this release from being closed by a later check.
  held->install_asked = true;
  auto on_event = call.args.find("onEvent");
  // A missing onEvent is passed on as null; open_channel decides whether that is accepted.
  auto channel = host_->open_channel(on_event == call.args.end() ? json(nullptr) : *on_event);
  if (!channel) return reply(CommandResult::failure(args::error_text(call.command, "onEvent", channel.error())));
  auto headers = read_headers(call.args, call.command);
  if (!headers) return reply(CommandResult::failure(headers.error()));

  run_answered(std::move(reply), [updater = updater_, held, sender = std::move(channel).value(),
                                  headers = std::move(headers).value()](const shell::ServiceReply& reply) {
    // Events are numbered from 0, and end receives the count sent. Started, two Progress and
    // Finished use indices 0 to 3, then end(4). The channel is ended before the reply on success
    // and on failure alike.
    std::uint64_t index = 0;
    auto result =
        updater->download_and_install(held->release, headers, [&](const json& event) { sender->send(index++, event); });
    sender->end(index);
    reply(result ? CommandResult::success(nullptr) : CommandResult::failure(result.error()));
  });
}

std::shared_ptr<shell::ShellService> make_shell_service() {
  // Runs when init calls it. Leftovers of earlier runs are removed before the installer is chosen.
  auto factory = [](const context::AppContext& context) -> Result<std::shared_ptr<Updater>> {
    std::shared_ptr<Installer> installer;
    // When the program is not an installed copy, layout holds the reason. NoInstallation reports
    // that reason on install, and the leftover removal is given no layout.
    auto layout = layout_for_program(startup_program_path());
    // Beside the installation here; the downloads' leftovers in the user's own folder.
    remove_update_leftovers(layout ? &layout.value() : nullptr, {});
    if (auto scratch = scratch_folder(ScratchEnvironment::current())) remove_scratch_leftovers(scratch.value());
    if (layout)
      installer = std::make_shared<FolderInstaller>(layout.value(), make_program_runner());
    else
      installer = std::make_shared<NoInstallation>(layout.error());
    UpdaterSettings settings;
    settings.endpoints = context.updater.endpoints;
    settings.pubkey = context.updater.pubkey;
    settings.current_version = context.version;
    return Updater::create(std::move(settings), net::make_http_client(), std::move(installer));
  };
  // An exception from spawn_blocking reaches the catch in run_answered, which answers the call as
  // a failure.
  auto spawn = [](std::function<void()> task) { Runtime::shared().spawn_blocking(std::move(task)); };
  return std::make_shared<UpdaterService>(factory, spawn);
}

}  // namespace tamrel::updater
