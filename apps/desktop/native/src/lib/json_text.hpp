#pragma once
// Reading JSON that comes from outside the program (bridge messages, release
// descriptions). Copying, printing and comparing a parsed document recurse once per
// level of nesting, so a document nested a few hundred thousand levels deep (well
// under a megabyte of brackets) would overflow the stack long after parsing
// succeeded. Such documents are refused before they are parsed.

#include "lib/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace tamrel::json_text {

// Deeper than anything the page or the update endpoint ever sends.
inline constexpr std::size_t kMaxDepth = 64;

// Whether no array or object in text is nested more than max_depth levels deep
// (brackets inside strings do not count). Does not check that text is JSON.
[[nodiscard]] bool nesting_within(std::string_view text, std::size_t max_depth = kMaxDepth);

// The parsed document; the error names what is wrong ("not JSON" or "nested deeper
// than 64 levels").
Result<nlohmann::json> parse(std::string_view text, std::size_t max_depth = kMaxDepth);

}  // namespace tamrel::json_text
