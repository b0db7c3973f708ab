#pragma once
// Just enough UTF-8 for the store: strict validation (U+0000 allowed, since
// values are binary-safe) and the length of the character a lead byte starts.

#include <cstddef>
#include <string_view>

namespace tamrel::secure_store::utf8 {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] bool is_valid(std::string_view text);

// Bytes in the character starting with lead (1 to 4); only meaningful for valid text.
[[nodiscard]] std::size_t char_length(unsigned char lead);

}  // namespace tamrel::secure_store::utf8
