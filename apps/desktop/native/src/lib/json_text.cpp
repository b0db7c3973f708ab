/*
 * Checks bracket depth with a cheap scan before handing text to nlohmann's parser, so over-deep
 * documents are refused unparsed.
 */
#include "lib/json_text.hpp"

namespace tamrel::json_text {

bool nesting_within(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      // A backslash makes the next character inert, so an escaped quote does not end the string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        // With max_depth 2, "[[[]]]" fails at its third '['.
        if (++depth > max_depth) return false;
        break;
      case ']':
      case '}':
        // Surplus closers never take depth below zero; malformed text is left for the parser to
        // refuse.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

Result<nlohmann::json> parse(std::string_view text, std::size_t max_depth) {
  if (!nesting_within(text, max_depth)) {
    return make_error("nested deeper than " + std::to_string(max_depth) + " levels");
  }
  // With exceptions off, a syntax error yields a discarded value instead of throwing.
  auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return make_error("not JSON");
  return doc;
}

}  // namespace tamrel::json_text
