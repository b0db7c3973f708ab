#pragma once
// Sending raw label data to a printer: a CUPS queue as a raw job that is followed
// until it leaves the queue, or a network label printer on TCP port 9100.

#include "lib/result.hpp"
#include "printer/platform.hpp"
#include "printer/printer.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tamrel::printer {

inline constexpr std::size_t kLargestLabel = 65536;  // bytes
inline constexpr int kLabelPort = 9100;
inline constexpr std::chrono::milliseconds kPrintConnectLimit{5000};
inline constexpr std::chrono::milliseconds kPrintWriteLimit{5000};
inline constexpr std::chrono::milliseconds kLongestTracking{15000};
inline constexpr std::chrono::milliseconds kLookInterval{400};

// The job id in `lp`'s answer: the word after the first word "is".
[[nodiscard]] std::optional<std::string> job_id_in(std::string_view lp_output);

// Sends the bytes to the target; the error is one Turkish text (or a system text).
Result<void> print_now(Platform& platform, const PrintTarget& target, std::string_view data);

namespace os {
// The CUPS branch of print_now: name check, queue check, `lp -o raw`, tracking.
Result<void> print(Platform& platform, const std::string& name, std::string_view data);
}  // namespace os

// The network branch of print_now: the first address of host, port 9100.
Result<void> print_to_host(Platform& platform, const std::string& host, std::string_view data);

}  // namespace tamrel::printer
