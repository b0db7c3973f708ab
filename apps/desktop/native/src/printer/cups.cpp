#include "printer/cups.hpp"

#include "lib/utf8.hpp"
#include "printer/texts.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tamrel::printer::os {

namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";
constexpr std::string_view kUsbScheme = "usb://";
constexpr std::string_view kSerial = "serial=";
constexpr const char* kUsbDevices = "/sys/bus/usb/devices";
// The properties that name a USB device; a queue's key is its serial or its model.
constexpr std::array<std::string_view, 5> kUsbProperties = {"idVendor", "idProduct", "manufacturer", "product",
                                                            "serial"};

// Splits on any run of the six blank characters, so leading, trailing and repeated blanks yield no
// empty words; e.g. " a  b\n" gives {"a", "b"}. The views point into text, so text must outlive
// the result.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
    auto end = text.find_first_of(kBlanks, at);
    if (end == std::string_view::npos) end = text.size();
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // std::tolower on a negative char value is undefined, hence the unsigned char parameter for
  // bytes above 0x7F.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// One of the queue's job ids ("NAME-12"), possibly followed by punctuation.
bool is_job_of(std::string_view word, std::string_view name) {
  while (!word.empty() && (word.back() == '.' || word.back() == ',')) word.remove_suffix(1);
  // At least one character must follow the dash. For name "Zebra", "Zebra-12." passes once the dot
  // is stripped, while "Zebra-", "Zebra-x1" and "Zebra12" do not.
  if (name.empty() || word.size() <= name.size() + 1 || word.substr(0, name.size()) != name ||
      word[name.size()] != '-') {
    return false;
  }
  auto number = word.substr(name.size() + 1);
  return std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Built anew rather than replaced in place, which GCC 12 at -O3 misreads (a
// -Wrestrict report from inside the standard library).
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::string replaced;
  std::size_t start = 0;
  // Each search resumes after the piece just replaced, so text inserted from `to` is never scanned
  // again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    replaced.append(text, start, at - start);
    replaced.append(to);
    start = at + from.size();
  }
  replaced.append(text, start);
  text = std::move(replaced);
}

}  // namespace

std::string text(std::string_view bytes) { return utf8::lossy(bytes); }

bool has_word(std::string_view text, std::string_view word) {
  auto words = words_of(text);
  return std::find(words.begin(), words.end(), word) != words.end();
}

std::optional<std::string> problem_in_status(std::string_view lpstat_p, std::string_view name) {
  // What the tool says about the queue, without the queue's own name where it
  // introduces the queue ("printer NAME ...") and without its job ids.
  std::string said;
  while (!lpstat_p.empty()) {
    auto end = lpstat_p.find('\n');
    auto words = words_of(lpstat_p.substr(0, end));
    lpstat_p = end == std::string_view::npos ? std::string_view() : lpstat_p.substr(end + 1);
    // Only a line that starts with "printer NAME" loses those two words; the name elsewhere stays.
    // Each line still ends in a newline, so a sign cannot match across two lines; "printer
    // Zebra_offline is idle." becomes "is idle.".
    std::size_t first = words.size() >= 2 && words[0] == "printer" && words[1] == name ? 2 : 0;
    for (std::size_t i = first; i < words.size(); ++i) {
      if (is_job_of(words[i], name)) continue;
      if (!said.empty()) said += ' ';
      said.append(words[i]);
    }
    said += '\n';
  }
  // "disabled" is matched case-sensitively and before the offline signs, so a disabled queue that
  // also waits for its printer reports paused.
  if (said.find("disabled") != std::string::npos) return std::string(texts::kPaused);
  auto folded = lower(said);
  for (std::string_view sign : {"waiting for printer", "not connected", "offline"}) {
    if (folded.find(sign) != std::string::npos) return std::string(texts::kOffline);
  }
  return std::nullopt;
}

std::optional<std::string> usb_address_in(std::string_view lpstat_v) {
  for (auto word : words_of(lpstat_v)) {
    if (word.substr(0, kUsbScheme.size()) == kUsbScheme) return std::string(word);
  }
  return std::nullopt;
}

std::string usb_key(std::string_view address) {
  if (auto at = address.find(kSerial); at != std::string_view::npos) {
    auto serial = address.substr(at + kSerial.size());
    serial = serial.substr(0, serial.find(kSerial));
    return std::string(serial.substr(0, serial.find('&')));
  }
  while (address.substr(0, kUsbScheme.size()) == kUsbScheme) address.remove_prefix(kUsbScheme.size());
  auto cut = address.find_first_of("/?");
  if (cut == std::string_view::npos) return {};
  auto model = address.substr(cut + 1);
  model = model.substr(0, model.find_first_of("/?"));
  std::string key(model);
  replace_all(key, "%20", " ");
  return key;
}

// The blank check comes first, so front() is only reached on a non-empty name.
bool is_bad_queue_name(std::string_view name) { return utf8::trim(name).empty() || name.front() == '-'; }

std::chrono::milliseconds tool_limit(std::string_view program) {
  if (program == "lp") return kLpLimit;
  if (program == "cancel") return kCancelLimit;
  return kLpstatLimit;
}

Result<process::Output> cups(Platform& platform, const std::string& program, std::vector<std::string> args) {
  process::Command command;
  command.program = program;
  command.args = std::move(args);
  command.time_limit = tool_limit(program);
  // The C locale keeps lpstat's messages in the untranslated words that problem_in_status matches.
  command.env = {{"LC_ALL", "C"}, {"LANG", "C"}};
  auto run = platform.tools.run(command);
  // Only a run that could not happen or finish becomes an error; a tool that ran and exited
  // non-zero still succeeds here, and its output is read as it is.
  if (!run) return make_error(program + ": " + run.error().text);
  return std::move(run).value();
}

// The result is discarded, so a job that already left the queue or a failed cancel changes nothing
// for the caller.
void cancel(Platform& platform, const std::string& job) { (void)cups(platform, "cancel", {job}); }

bool completed(Platform& platform, const std::string& name, const std::string& job) {
  // The scheduler's own job state: a listing of finished jobs would also show
  // cancelled and aborted ones.
  return platform.jobs.end_of(name, job) == JobEnd::Completed;
}

std::optional<std::string> queue_problem(Platform& platform, const std::string& name) {
  auto status = cups(platform, "lpstat", {"-p", name});
  if (!status) return std::nullopt;
  return problem_in_status(text(status.value().out), name);
}

std::optional<std::string> usb_device_list(Platform& platform) {
  auto devices = platform.files.list(kUsbDevices);
  if (!devices) return std::nullopt;
  // Sorted so the listing does not depend on the order the folder returns its entries.
  std::sort(devices->begin(), devices->end());
  std::string listing;
  for (const auto& device : *devices) {
    for (auto property : kUsbProperties) {
      auto value = platform.files.read(std::string(kUsbDevices) + "/" + device + "/" + std::string(property));
      // An entry without a given property file just lacks that line, so some entries contribute
      // only some lines or none.
      if (!value) continue;
      listing.append(device).append(" ").append(property).append(" = ");
      listing.append(utf8::trim(text(*value))).append("\n");
    }
  }
  return listing;
}

std::optional<std::string> problem(Platform& platform, const std::string& name) {
  if (auto found = queue_problem(platform, name)) return found;
  auto device = cups(platform, "lpstat", {"-v", name});
  if (!device) return std::nullopt;
  auto address = usb_address_in(text(device.value().out));
  if (!address) return std::nullopt;  // not attached by USB: nothing more to look at
  auto key = usb_key(*address);
  if (key.empty()) return std::nullopt;
  auto listing = usb_device_list(platform);
  // A listing that cannot be built, or one that contains the key anywhere as plain text, counts as
  // no problem; only a listing that was read and lacks the key reports offline.
  if (!listing || listing->find(key) != std::string::npos) return std::nullopt;
  return std::string(texts::kOffline);
}

}  // namespace tamrel::printer::os
