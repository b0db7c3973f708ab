// Cutting texts into pieces, reading head counts and checking UTF-8.

#include "lib/utf8.hpp"
#include "secure_store/store.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace ss = tamrel::secure_store;

namespace {

// Appends unit times times, so repeat("€", 400) is 1,200 bytes because € takes three bytes in
// UTF-8. Zero times gives an empty string.
std::string repeat(std::string_view unit, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += unit;
  return text;
}

// Byte length of each piece in order, so a case states its layout without spelling out the
// contents.
std::vector<std::size_t> sizes(const std::vector<std::string>& pieces) {
  std::vector<std::size_t> result;
  for (const auto& piece : pieces) result.push_back(piece.size());
  return result;
}

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::size_t> piece_sizes;
};

// Each case checks the piece sizes, that the joined pieces give back the text, and that every
// piece is valid UTF-8 on its own. That last check means no cut falls inside a character. For
// example, 1,199 'a' plus the two-byte 'ş' is 1,201 bytes. A cut at 1,200 would split ş, so the
// pieces are 1,199 and 2.
TEST(SplitIntoPieces, CutsAtWholeCharactersOfAtMost1200Bytes) {
  const std::vector<SplitCase> cases = {
      {"empty is one empty piece", "", {0}},
      {"one ASCII byte", "a", {1}},
      {"1,200 ASCII is one piece", repeat("a", 1200), {1200}},
      {"1,201 ASCII is 1,200 + 1", repeat("a", 1201), {1200, 1}},
      {"two-byte char not split at 1,200", repeat("a", 1199) + "ş", {1199, 2}},
      {"four-byte char not split", repeat("a", 1198) + "😀", {1198, 4}},
      {"400 three-byte chars fill one piece", repeat("€", 400), {1200}},
      {"401 three-byte chars spill one", repeat("€", 401), {1200, 3}},
      {"U+0000 is an ordinary character", repeat("a", 1199) + std::string("\0b", 2), {1200, 1}},
      {"5 KB of two-byte chars", repeat("ş", 2500), {1200, 1200, 1200, 1200, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = ss::split_into_pieces(c.text);
    EXPECT_EQ(sizes(pieces), c.piece_sizes);
    EXPECT_EQ(std::accumulate(pieces.begin(), pieces.end(), std::string()), c.text);
    for (const auto& piece : pieces) EXPECT_TRUE(tamrel::utf8::is_valid(piece));
  }
}

// Accepted: ASCII decimal digits, leading zeros allowed, behind at most one '+'. Refused: values
// past UINT64_MAX, any whitespace, a minus or a second sign, hex, decimals, an embedded NUL and
// non-ASCII digits.
TEST(ParsePieceCount, AcceptsDigitsWithOneOptionalPlusOnly) {
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"0", 0},
      {"1", 1},
      {"+2", 2},
      {"007", 7},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"2 ", std::nullopt},
      {" 2", std::nullopt},
      {"-2", std::nullopt},
      {"++2", std::nullopt},
      {"+-2", std::nullopt},
      {"2a", std::nullopt},
      {"0x2", std::nullopt},
      {"1.0", std::nullopt},
      {std::string("2\0", 2), std::nullopt},
      {"٣", std::nullopt},  // a non-ASCII digit
  };
  for (const auto& [head, expected] : cases) {
    SCOPED_TRACE("head \"" + head + "\"");
    EXPECT_EQ(ss::parse_piece_count(head), expected);
  }
}

// Strict here means overlong forms, surrogates, code points above U+10FFFF, truncated sequences
// and stray continuation bytes all fail. A raw NUL byte still counts as valid text.
TEST(Utf8, ValidatesStrictlyAndAllowsNul) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {std::string("a\0b", 3), true},
      {"şğüİ€😀", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC0\x80", false},          // overlong U+0000
      {"\xE0\x80\x80", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xC5", false},              // truncated
      {"\x80", false},              // lone continuation
      {"\xFF", false},
      {"a\xC5"
       "a",
       false},  // continuation missing
  };
  for (const auto& [text, valid] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(tamrel::utf8::is_valid(text), valid);
  }
}

// A piece's name is the key, '#', then the index in plain decimal with no padding, even at the
// largest index.
TEST(PieceAccount, IsKeyHashIndex) {
  EXPECT_EQ(ss::piece_account("sb-auth", 0), "sb-auth#0");
  EXPECT_EQ(ss::piece_account("k", 18446744073709551615ULL), "k#18446744073709551615");
}

}  // namespace
