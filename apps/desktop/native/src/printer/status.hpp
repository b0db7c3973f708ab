#pragma once
// What this computer can print on: the readiness of a target, the CUPS queues, and
// the name under which the computer is shown to others.

#include "lib/result.hpp"
#include "printer/platform.hpp"
#include "printer/printer.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::printer {

inline constexpr std::chrono::milliseconds kStatusConnectLimit{1500};

// A network printer is ready when its port 9100 takes a connection; nothing is sent.
[[nodiscard]] std::optional<std::string> reachable(Platform& platform, const std::string& host);

// The problem text of a target, or none when it looks ready.
[[nodiscard]] std::optional<std::string> status_of(Platform& platform, const PrintTarget& target);

// The queue names `lpstat -e` prints, trimmed, without blank lines; the error is the
// start failure of lpstat.
Result<std::vector<std::string>> queue_names(Platform& platform);

// PRETTY_HOSTNAME of a machine-info file's text, if set and not blank.
[[nodiscard]] std::optional<std::string> pretty_host_name(std::string_view machine_info);

// The computer's shown name: the pretty host name, else the host name; "" when
// neither can be read.
[[nodiscard]] std::string shown_computer_name(Platform& platform);

}  // namespace tamrel::printer
