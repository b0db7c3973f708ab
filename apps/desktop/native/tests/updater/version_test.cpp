/*
 * Tests that parse_version accepts only well-formed version texts and that compare_versions orders
 * parsed versions by precedence. Each table row parses a candidate and a running text, requires
 * both to parse, and checks the sign of their comparison. A second test feeds texts that must fail
 * to parse.
 */
#include "updater/version.hpp"

#include <gtest/gtest.h>

namespace tamrel::updater {
namespace {

struct Ordering {
  const char* candidate;
  const char* running;
  int expected;  // sign of candidate <=> running
};

class VersionOrder : public testing::TestWithParam<Ordering> {};

TEST_P(VersionOrder, ComparesByPrecedence) {
  auto a = parse_version(GetParam().candidate);
  auto b = parse_version(GetParam().running);
  ASSERT_TRUE(a.ok() && b.ok());
  auto order = compare_versions(a.value(), b.value());
  // Only the sign of the comparison is checked, so any negative or positive result passes.
  int sign = order < 0 ? -1 : (order > 0 ? 1 : 0);
  EXPECT_EQ(sign, GetParam().expected) << GetParam().candidate << " vs " << GetParam().running;
}

// In this table numeric parts compare as numbers (0.1.10 is above 0.1.9), and a pre-release ranks
// below its release. A numeric identifier ranks below an alphanumeric one, a leading "v" is
// accepted, and "+build" metadata does not affect the order.
INSTANTIATE_TEST_SUITE_P(Table, VersionOrder,
                         testing::Values(Ordering{"0.1.3", "0.1.2", 1}, Ordering{"0.2.0", "0.1.2", 1},
                                         Ordering{"0.1.2", "0.1.2", 0}, Ordering{"0.1.1", "0.1.2", -1},
                                         Ordering{"1.0.0", "0.99.99", 1}, Ordering{"0.1.10", "0.1.9", 1},
                                         Ordering{"0.1.3-beta.1", "0.1.2", 1}, Ordering{"0.1.3-beta.1", "0.1.3", -1},
                                         Ordering{"0.1.2-rc.1", "0.1.2", -1}, Ordering{"0.1.3-alpha", "0.1.3-beta", -1},
                                         Ordering{"0.1.3-beta.2", "0.1.3-beta.11", -1},
                                         Ordering{"0.1.3-beta", "0.1.3-beta.1", -1},
                                         Ordering{"0.1.3-1", "0.1.3-alpha", -1}, Ordering{"v0.1.3", "0.1.2", 1},
                                         Ordering{"0.1.2+build.7", "0.1.2", 0}));

TEST(VersionParse, RefusesTextsOffTheGrammar) {
  // Rejected texts include leading zeros, empty or dangling identifiers, surrounding whitespace, a
  // part that overflows, and too few or too many parts.
  for (const char* bad : {"", "0.1", "0.1.2.3", "01.1.2", "0.1.x", "0.1.2-", "0.1.2-beta..1", "0.1.2-01", " 0.1.2",
                          "0.1.2+", "99999999999999999999.0.0", "latest"}) {
    EXPECT_FALSE(parse_version(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace tamrel::updater
