// Base64 as the page's FileReader writes it: padded, the standard alphabet, nothing else.

#include "lib/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::optional<std::string> decoded(std::string_view text) {
  auto bytes = tamrel::base64::decode(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

TEST(Base64, DecodesPaddedTextAndRefusesAnythingElse) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYmFy", "foobar"},
      {"AP8A/w==", std::string("\0\xff\0\xff", 4)},
      {"Zg", std::nullopt},        // unpadded
      {"Zg=", std::nullopt},       // short
      {"Z===", std::nullopt},      // three pads
      {"====", std::nullopt},      // nothing but pads
      {"Zg==Zm9v", std::nullopt},  // padding before the end
      {"Zm9v\n", std::nullopt},    // a line break
      {"Zm9-", std::nullopt},      // the URL alphabet
      {"Zm 9", std::nullopt},      // a blank
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(decoded(text), expected) << text;
}

}  // namespace
