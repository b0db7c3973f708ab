#pragma once
// The shell's save route: the page posts a file to kSaveRoute with its name in the
// query, and the body's bytes go straight into the Downloads folder. They never
// travel as JSON, so no message of the file's size is built, sent or read. The
// route is the save_download command's: its table entry says who may call it and
// on which thread it runs, kSaveFileLimit how large the file may be, and it answers
// what the command answers.

#include "downloads/file_system.hpp"
#include "lib/command_table.hpp"
#include "lib/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamrel::shell {

inline constexpr std::string_view kSaveCommand = "save_download";

// What the scheme knows of a request to the route.
struct SavePost {
  std::string method;
  std::string query;  // after "?", percent-encoded
  // The sending page, from the Referer header: WebKit hands a custom scheme's
  // handler no Origin header, and a page's script cannot set this one.
  std::optional<std::string> referrer;
  std::optional<std::uint64_t> length;  // the Content-Length header
  std::string window_label;             // the window whose view asked while showing the application; else empty
};

// Whether a request path is the route's (anything else is one of the page's files).
bool is_save_route(std::string_view path);

// The file name to save under, or the answer that refuses the post: a sender that is
// not the application page, a window the command is not granted to, a body above
// the limit, a missing name.
Result<std::string> accept_save_post(const CommandTable& table, const SavePost& post);

// The source cut off with save_download's size refusal once it gives more than limit bytes.
downloads::ByteSource at_most(downloads::ByteSource source, std::size_t limit);

}  // namespace tamrel::shell
