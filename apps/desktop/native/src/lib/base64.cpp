/*
 * Decodes padded standard base64 through a lookup table built at compile time, four characters to
 * three bytes, with a padded last group giving fewer.
 */
#include "lib/base64.hpp"

#include <array>

namespace tamrel::base64 {

namespace {

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  // Every byte outside the alphabet maps to kInvalid, so '=' and any stray character fail the
  // lookup.
  for (auto& entry : table) entry = kInvalid;
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = std::uint8_t(i);
  return table;
}

constexpr auto kTable = make_table();

}  // namespace

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // The size is a multiple of four here, so a non-empty text has at least four characters and
  // text[size-2] exists. An '=' before the last group is looked up and refused, and the empty text
  // decodes to no bytes.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    // Padded positions count as zero bits: "xx==" yields one byte, "xxx=" two and a full group
    // three.
    const std::size_t digits = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      std::uint8_t value = i < digits ? kTable[static_cast<unsigned char>(text[at + i])] : 0;
      if (value == kInvalid) return std::nullopt;
      group = (group << 6) | value;
    }
    out.push_back(std::uint8_t(group >> 16));
    if (digits > 2) out.push_back(std::uint8_t(group >> 8));
    if (digits > 3) out.push_back(std::uint8_t(group));
  }
  return out;
}

}  // namespace tamrel::base64
