/*
 * Checks that a server holding its reply past ten seconds ends the relay call with an error near
 * ten seconds.
 */
#include "relay_fixture.hpp"

#include "../support/time_scale.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tamrel::edevlet {
namespace {

using namespace std::chrono_literals;

TEST(EdevletTimeLimit, ASilentServerGivesAnErrorAfterTenSeconds) {
  // When the test ends, destroying edevlet cuts the 11 s delay short through wait_or_stop.
  testing::FakeEdevlet edevlet([](const auto&) { return tamrel::testing::Reply{200, {}, "{}", true, 11s}; });
  auto started = std::chrono::steady_clock::now();
  auto result = edevlet.get(testing::kQueryUrl, std::nullopt);
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(result.ok());
  EXPECT_FALSE(result.error().empty());
  EXPECT_GE(took, 9500ms);
  // The lower bound is fixed; only the upper margin is scaled.
  EXPECT_LT(took, 10s + tamrel::test_support::scaled(900ms));
}

}  // namespace
}  // namespace tamrel::edevlet
