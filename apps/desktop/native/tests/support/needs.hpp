#pragma once
// What an integration test does when a service or tool it needs is missing: on a
// developer's machine it is skipped; under CI (CI set, as CI services set it) it
// fails, since CI always starts every service and a skip there would hide a test
// that never ran.
//
//   if (!have_tool("xclip")) TAMREL_MISSING() << "needs xclip";

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace tamrel::test_support {

// Whether missing services fail the tests: CI is set to anything but "", "0" or "false".
inline bool services_required() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string_view value = ci;
  return !value.empty() && value != "0" && value != "false";
}

inline ::testing::TestPartResult::Type missing_outcome() {
  return services_required() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

inline const char* missing_prefix() {
  return services_required() ? "missing under CI, which starts every service:" : "";
}

}  // namespace tamrel::test_support

// Skips (or, under CI, fails) the current test and returns from the function, with
// the streamed reason. Like GTEST_SKIP(), it is used only in void functions.
#define TAMREL_MISSING()                                                                                  \
  return ::testing::internal::AssertHelper(::tamrel::test_support::missing_outcome(), __FILE__, __LINE__, \
                                           ::tamrel::test_support::missing_prefix()) = ::testing::Message()
