#pragma once
// What every fuzz target shares: the input as text, and a check whose failure the
// fuzzer reports as a crash (with the input that caused it saved beside it).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace tamrel::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Aborts with the broken rule: a parser that answers inconsistently is a finding
// even when nothing overflows.
inline void require(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "broken rule: %s\n", rule);
  std::abort();
}

// Splits the input at its first line break: a short parameter line, then the text.
inline std::pair<std::string_view, std::string_view> first_line_and_rest(std::string_view input) {
  auto end = input.find('\n');
  if (end == std::string_view::npos) return {input, {}};
  return {input.substr(0, end), input.substr(end + 1)};
}

}  // namespace tamrel::fuzz
