#include "printer/print_path.hpp"

#include "lib/utf8.hpp"
#include "printer/cups.hpp"
#include "printer/texts.hpp"

#include <sstream>

namespace tamrel::printer {

namespace {

Error error_of(std::string_view text) { return make_error(std::string(text)); }

// Runs `lp -d NAME -o raw` with the data on its input; its exit status is the only
// one we consult. Success carries lp's standard output.
Result<std::string> submit(Platform& platform, const std::string& name, std::string_view data) {
  process::Command lp;
  lp.program = "lp";
  lp.args = {"-d", name, "-o", "raw"};
  lp.env = {{"LC_ALL", "C"}, {"LANG", "C"}};
  lp.input = std::string(data);
  lp.time_limit = os::tool_limit("lp");
  auto run = platform.tools.run(lp);
  if (!run) {
    const auto& failed = run.error();
    return make_error(failed.kind == process::Failure::Start ? "lp: " + failed.text : failed.text);
  }
  const process::Output& output = run.value();
  if (!output.success()) {
    return make_error(std::string(texts::kLpFailed) + std::string(utf8::trim(os::text(output.err))));
  }
  return os::text(output.out);
}

bool still_queued(Platform& platform, const std::string& name, const std::string& job) {
  auto listing = os::cups(platform, "lpstat", {"-o", name});
  return listing && os::has_word(os::text(listing.value().out), job);
}

// Follows the job until it leaves the queue; cancels it on a queue problem or when
// it is still queued 15 s after lp answered.
Result<void> track(Platform& platform, const std::string& name, const std::string& job) {
  const auto started = platform.clock.now();
  while (true) {
    if (platform.clock.now() - started >= kLongestTracking) {
      os::cancel(platform, job);
      return error_of(texts::kOffline);
    }
    platform.clock.sleep(kLookInterval);
    if (!still_queued(platform, name, job)) break;
    if (auto problem = os::queue_problem(platform, name)) {
      os::cancel(platform, job);
      return make_error(*problem);
    }
  }
  if (os::completed(platform, name, job)) return {};
  return error_of(texts::kNotPrinted);
}

}  // namespace

std::optional<std::string> job_id_in(std::string_view lp_output) {
  std::istringstream words{std::string(lp_output)};
  std::string word;
  while (words >> word) {
    if (word == "is") {
      if (words >> word) return word;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

Result<void> os::print(Platform& platform, const std::string& name, std::string_view data) {
  if (is_bad_queue_name(name)) return error_of(texts::kBadName);
  if (auto found = problem(platform, name)) return make_error(*found);
  auto answer = submit(platform, name, data);
  if (!answer) return make_error(answer.error());
  auto job = job_id_in(answer.value());
  if (!job) return {};  // lp named no job: nothing to follow
  return track(platform, name, *job);
}

Result<void> print_to_host(Platform& platform, const std::string& host, std::string_view data) {
  auto resolution = platform.network.resolve(host, kLabelPort);
  if (resolution.failed) return make_error(std::string(texts::kBadAddress) + host);
  if (resolution.addresses.empty()) return make_error(std::string(texts::kNoAddress) + host);
  // Only the first address: a label printer has one, and trying others would
  // multiply the wait on a switched-off printer.
  auto connection = platform.network.connect(resolution.addresses.front(), kPrintConnectLimit);
  if (!connection) {
    return make_error(std::string(texts::kCannotConnect) + host + "): " + connection.error());
  }
  auto& open = *connection.value();
  if (auto limited = open.set_write_timeout(kPrintWriteLimit); !limited) return make_error(limited.error());
  if (auto written = open.write_all(data); !written) {
    return make_error(std::string(texts::kCannotSend) + written.error());
  }
  return {};
}

Result<void> print_now(Platform& platform, const PrintTarget& target, std::string_view data) {
  if (data.size() > kLargestLabel) return error_of(texts::kTooLarge);
  if (target.kind == PrintTarget::Kind::Network) return print_to_host(platform, target.name, data);
  return os::print(platform, target.name, data);
}

}  // namespace tamrel::printer
