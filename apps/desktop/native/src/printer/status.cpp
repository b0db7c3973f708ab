/*
 * Reports on printing targets and on this machine. A network target counts as ready when its first
 * resolved address takes a connection within kStatusConnectLimit. A CUPS queue must first pass the
 * same name rule that printing uses, and is then judged by os::problem. Queue discovery reads
 * lpstat's listing line by line. The shown computer name falls back from machine-info's
 * PRETTY_HOSTNAME to the platform's host name, then to /etc/hostname.
 */
#include "printer/status.hpp"

#include "lib/utf8.hpp"
#include "printer/cups.hpp"
#include "printer/print_path.hpp"
#include "printer/texts.hpp"

namespace tamrel::printer {

namespace {

constexpr std::string_view kPrettyKey = "PRETTY_HOSTNAME=";

// A value of an environment-style file: "double quoted" with backslash escapes,
// 'single quoted' as is, or bare.
std::string unquote(std::string_view value) {
  // Single quotes keep the inside untouched, so 'a\b' gives a\b. Inside double quotes a backslash
  // is dropped and the next character kept, so "a\"b" gives a"b, and a lone trailing backslash
  // stays.
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
    return std::string(value.substr(1, value.size() - 2));
  }
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      out += value[i];
    }
    return out;
  }
  return std::string(value);
}

std::optional<std::string> non_blank(std::string_view text) {
  auto trimmed = utf8::trim(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

std::optional<std::string> reachable(Platform& platform, const std::string& host) {
  auto resolution = platform.network.resolve(host, kLabelPort);
  // Only the first address is tried; a failed lookup and an empty one both give the no-address
  // text followed by the host.
  if (resolution.failed || resolution.addresses.empty()) return std::string(texts::kNoAddress) + host;
  auto connection = platform.network.connect(resolution.addresses.front(), kStatusConnectLimit);
  if (!connection) return std::string(texts::kOffline);
  return std::nullopt;  // the connection closes here, before anything is sent
}

std::optional<std::string> status_of(Platform& platform, const PrintTarget& target) {
  if (target.kind == PrintTarget::Kind::Network) return reachable(platform, target.name);
  // The same rule as printing: such a name would reach the tools as an option.
  if (os::is_bad_queue_name(target.name)) return std::string(texts::kBadName);
  return os::problem(platform, target.name);
}

Result<std::vector<std::string>> queue_names(Platform& platform) {
  auto listing = os::cups(platform, "lpstat", {"-e"});
  if (!listing) return make_error(listing.error());
  std::vector<std::string> names;
  std::string_view rest;
  auto text = os::text(listing.value().out);
  rest = text;
  // A last line without a newline is still taken, because rest becomes empty only after it is cut
  // off.
  while (!rest.empty()) {
    auto end = rest.find('\n');
    auto line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (auto name = non_blank(line)) names.push_back(*name);
  }
  return names;
}

std::optional<std::string> pretty_host_name(std::string_view machine_info) {
  std::optional<std::string> found;
  while (!machine_info.empty()) {
    auto end = machine_info.find('\n');
    auto line = utf8::trim(machine_info.substr(0, end));
    machine_info = end == std::string_view::npos ? std::string_view() : machine_info.substr(end + 1);
    // Each line is trimmed before the key check, and a later PRETTY_HOSTNAME line overwrites an
    // earlier one; PRETTY_HOSTNAME="Shop Desk" gives Shop Desk.
    if (line.substr(0, kPrettyKey.size()) == kPrettyKey) found = unquote(line.substr(kPrettyKey.size()));
  }
  if (!found) return std::nullopt;
  return non_blank(*found);
}

std::string shown_computer_name(Platform& platform) {
  if (auto info = platform.files.read("/etc/machine-info")) {
    if (auto pretty = pretty_host_name(os::text(*info))) return *pretty;
  }
  // host_name is optional on the platform, so it is only called when it is set.
  if (platform.host_name) {
    if (auto host = platform.host_name()) {
      if (auto name = non_blank(os::text(*host))) return *name;
    }
  }
  if (auto file = platform.files.read("/etc/hostname")) {
    if (auto name = non_blank(os::text(*file))) return *name;
  }
  return "";
}

}  // namespace tamrel::printer
