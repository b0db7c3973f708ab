#include "shell/save_route.hpp"

#include "bridge/command_bridge.hpp"
#include "lib/args.hpp"
#include "shell/app_origin.hpp"
#include "shell/navigation.hpp"
#include "shell/page_call.hpp"

#include <nlohmann/json.hpp>

namespace tamrel::shell {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX decoded; a "%" not followed by two hex digits stays as it is.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The query's keys and values as the command's argument object (the first of a key wins).
nlohmann::json query_args(std::string_view query) {
  nlohmann::json args = nlohmann::json::object();
  while (!query.empty()) {
    auto end = query.find('&');
    std::string_view pair = query.substr(0, end);
    query.remove_prefix(end == std::string_view::npos ? query.size() : end + 1);
    auto equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    std::string key = percent_decoded(pair.substr(0, equals));
    if (!args.contains(key)) args[key] = percent_decoded(pair.substr(equals + 1));
  }
  return args;
}

}  // namespace

bool is_save_route(std::string_view path) { return path == kSaveRoute; }

Result<std::string> accept_save_post(const CommandTable& table, const SavePost& post) {
  const Command* command = table.find(kSaveCommand);
  if (command == nullptr) return make_error(CommandBridge::not_found_text(kSaveCommand));
  // Only the application's own pages may save; a frame of its own document
  // (about:srcdoc) or a post that hides where it comes from may not.
  if (!post.referrer || !is_app_page(*post.referrer)) return make_error(CallDispatcher::refused_origin_text());
  const bool granted = command->grant == Grant::app_window && post.window_label == "main";
  if (!granted) return make_error(CallDispatcher::permission_text(kSaveCommand));
  if (post.method != "POST") return make_error("the save route takes POST only");
  if (post.length && *post.length > kSaveFileLimit) {
    return make_error(too_large_text(static_cast<std::size_t>(*post.length), kSaveCommand, kSaveFileLimit));
  }
  return args::read_text(query_args(post.query), kSaveCommand, "name");
}

downloads::ByteSource at_most(downloads::ByteSource source, std::size_t limit) {
  return [source = std::move(source), limit, given = std::size_t{0}](std::uint8_t* buffer,
                                                                     std::size_t room) mutable -> Result<std::size_t> {
    auto got = source(buffer, room);
    if (!got) return got;
    given += got.value();
    if (given > limit) return make_error(too_large_text(given, kSaveCommand, limit));
    return got;
  };
}

}  // namespace tamrel::shell
