#pragma once
// Reading bytes from the outside world (tool output, files) as UTF-8 text.

#include <cstddef>
#include <string>
#include <string_view>

namespace tamrel::utf8 {

// The bytes as valid UTF-8: each maximal invalid subpart (the longest start of a
// well-formed sequence, or else one byte) becomes one U+FFFD, as browsers decode.
[[nodiscard]] std::string lossy(std::string_view bytes);

// Trims Unicode white space (ASCII blanks and controls 9-13, NEL, no-break and
// the other Unicode spaces) from both ends of UTF-8 text.
[[nodiscard]] std::string_view trim(std::string_view text);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF
// (U+0000 is allowed).
[[nodiscard]] bool is_valid(std::string_view text);

// Bytes in the character starting with lead (1 to 4); only meaningful for valid text.
[[nodiscard]] std::size_t char_length(unsigned char lead);

}  // namespace tamrel::utf8
