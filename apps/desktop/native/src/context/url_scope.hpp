#pragma once
// URL checks for the opener's allowed list. A URL is first brought to one
// canonical text (so that look-alike spellings of an allowed address either become
// that address or are refused), then matched whole against glob patterns.

#include <optional>
#include <string>
#include <string_view>

namespace tamrel::context {

// The canonical text of a URL, or nothing when it is malformed or ambiguous.
//  - scheme and host lower-cased; an https/http default port dropped;
//  - any user-info ("user@host") refused: it only ever serves to disguise the host;
//  - hosts limited to letters, digits, "-" and "."; no empty labels, no trailing dot;
//  - percent escapes of unreserved characters decoded, the rest upper-cased,
//    broken escapes refused; "." and ".." path segments resolved;
//  - whitespace, control characters and "\" refused anywhere (browsers read "\"
//    as "/", other parsers do not, so the host would depend on who reads it).
// URLs without "//" (mailto:) keep their text after the scheme as it is.
[[nodiscard]] std::optional<std::string> normalise_url(std::string_view url);

// Glob match of the whole text: "*" stands for any run of characters (including
// "/"); every other character matches only itself.
[[nodiscard]] bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace tamrel::context
