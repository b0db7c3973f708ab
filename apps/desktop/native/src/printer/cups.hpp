#pragma once
// The layer that talks to the system's printing: the CUPS tools, the USB device
// list and the scheduler's job states, turned into the program's problem texts.
// Stateless; every function blocks until its tools have ended.

#include "lib/process.hpp"
#include "lib/result.hpp"
#include "printer/platform.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::printer::os {

// ---- pure rules (no tools) ----

// Tool output bytes as text; invalid UTF-8 becomes U+FFFD.
[[nodiscard]] std::string text(std::string_view bytes);

// True when a white-space separated word of text equals word exactly.
[[nodiscard]] bool has_word(std::string_view text, std::string_view word);

// The problem that `lpstat -p NAME` output reports for queue `name`: the paused text
// for "disabled" (exact case), the offline text for "waiting for printer", "not
// connected" or "offline" (any case). The queue's name where it introduces the
// queue ("printer NAME ...") and its job ids are left out first, so that an idle
// queue called "Zebra_offline" is ready.
[[nodiscard]] std::optional<std::string> problem_in_status(std::string_view lpstat_p, std::string_view name);

// The first "usb://" word of `lpstat -v` output, if any.
[[nodiscard]] std::optional<std::string> usb_address_in(std::string_view lpstat_v);

// The text that identifies a USB printer in the device list: its serial, else its model.
[[nodiscard]] std::string usb_key(std::string_view usb_address);

// Blank after trimming, or starting with "-" (it would read as an option): never
// handed to a tool.
[[nodiscard]] bool is_bad_queue_name(std::string_view name);

// ---- tool functions ----

// How long each tool may run before it is ended (with everything it started). The
// scheduler answers lpstat and cancel in milliseconds; a stuck one must not hold the
// window (list_printers runs on the main thread) or a print. lp may take longer to
// spool a large job through a busy scheduler.
inline constexpr std::chrono::milliseconds kLpstatLimit{5'000};
inline constexpr std::chrono::milliseconds kCancelLimit{5'000};
inline constexpr std::chrono::milliseconds kLpLimit{30'000};

// The limit for a CUPS tool by its name (lpstat's for any other).
[[nodiscard]] std::chrono::milliseconds tool_limit(std::string_view program);

// Runs a CUPS tool with LC_ALL=C and LANG=C; the error is "{program}: {error}".
Result<process::Output> cups(Platform& platform, const std::string& program, std::vector<std::string> args);

// `cancel JOB`; whatever happens is ignored.
void cancel(Platform& platform, const std::string& job);

// True when the scheduler reports the job as completed (not cancelled or aborted).
[[nodiscard]] bool completed(Platform& platform, const std::string& name, const std::string& job);

// Paused or offline as `lpstat -p` reports it; none when the tool cannot run.
[[nodiscard]] std::optional<std::string> queue_problem(Platform& platform, const std::string& name);

// The USB devices as text, one property per line, or none when they cannot be listed.
[[nodiscard]] std::optional<std::string> usb_device_list(Platform& platform);

// The full check of a queue: queue_problem, then for a USB queue whether its printer
// is on the USB bus.
[[nodiscard]] std::optional<std::string> problem(Platform& platform, const std::string& name);

}  // namespace tamrel::printer::os
