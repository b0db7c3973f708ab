#include "lib/utf8.hpp"

namespace tamrel::utf8 {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Lead {
  int continuations;    // bytes that must follow; -1 for a byte that never starts a character
  unsigned char lower;  // allowed range of the first continuation byte: it rules out
  unsigned char upper;  // overlong forms, surrogates and values above U+10FFFF
};

Lead lead_of(unsigned char b) {
  if (b < 0x80) return {0, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

}  // namespace

bool is_valid(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    Lead lead = lead_of(static_cast<unsigned char>(text[i]));
    if (lead.continuations < 0) return false;
    if (text.size() - i - 1 < static_cast<std::size_t>(lead.continuations)) return false;  // cut short
    for (int k = 1; k <= lead.continuations; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      unsigned char lower = k == 1 ? lead.lower : 0x80;
      unsigned char upper = k == 1 ? lead.upper : 0xBF;
      if (c < lower || c > upper) return false;
    }
    i += 1 + static_cast<std::size_t>(lead.continuations);
  }
  return true;
}

std::size_t char_length(unsigned char lead) {
  if (lead < 0x80U) return 1;
  if ((lead & 0xE0U) == 0xC0U) return 2;
  if ((lead & 0xF0U) == 0xE0U) return 3;
  return 4;
}

std::string lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i]);
    Lead lead = lead_of(b);
    if (lead.continuations < 0) {
      text += kReplacement;
      ++i;
      continue;
    }
    // Take continuation bytes while they fit; stop at the first that does not, which
    // then starts afresh (it is not swallowed into the replacement).
    std::size_t taken = 1;
    unsigned char lower = lead.lower;
    unsigned char upper = lead.upper;
    while (taken <= static_cast<std::size_t>(lead.continuations) && i + taken < bytes.size()) {
      auto c = static_cast<unsigned char>(bytes[i + taken]);
      if (c < lower || c > upper) break;
      lower = 0x80;
      upper = 0xBF;
      ++taken;
    }
    if (taken == static_cast<std::size_t>(lead.continuations) + 1) {
      text.append(bytes.substr(i, taken));
    } else {
      text += kReplacement;
    }
    i += taken;
  }
  return text;
}

namespace {

// Length of the Unicode white-space character that text starts with, or 0.
std::size_t blank_at_start(std::string_view text) {
  static constexpr std::string_view kWide[] = {
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
      "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
      "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  if (text.empty()) return 0;
  if (std::string_view(" \t\n\v\f\r").find(text.front()) != std::string_view::npos) return 1;
  for (auto blank : kWide) {
    if (text.substr(0, blank.size()) == blank) return blank.size();
  }
  return 0;
}

std::size_t blank_at_end(std::string_view text) {
  for (std::size_t len = 1; len <= 3 && len <= text.size(); ++len) {
    auto tail = text.substr(text.size() - len);
    if (blank_at_start(tail) == len) return len;
  }
  return 0;
}

}  // namespace

std::string_view trim(std::string_view text) {
  while (auto n = blank_at_start(text)) text.remove_prefix(n);
  while (auto n = blank_at_end(text)) text.remove_suffix(n);
  return text;
}

}  // namespace tamrel::utf8
