#pragma once
// Base64 (the standard alphabet, padded) as the page's FileReader writes it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tamrel::base64 {

// The bytes of a padded base64 text; nothing when the text is not one (wrong
// length, a character outside the alphabet, padding that is not at the end).
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace tamrel::base64
