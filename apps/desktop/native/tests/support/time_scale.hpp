#pragma once
// The one setting that widens every limit the tests wait with: TAMREL_TEST_TIME_SCALE
// (a factor, default 1), shared with the page probes and the browser tests. The
// limits themselves are set for a busy two-core machine; a slower one raises the
// factor instead of editing limits one by one.

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace tamrel::test_support {

// The factor in force: TAMREL_TEST_TIME_SCALE when it is a number of at least 1, else 1.
inline double time_scale() {
  static const double scale = [] {
    const char* text = std::getenv("TAMREL_TEST_TIME_SCALE");
    if (text == nullptr) return 1.0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end != text && std::isfinite(value) && value >= 1 ? value : 1.0;
  }();
  return scale;
}

// A wait's limit widened by the factor.
inline std::chrono::milliseconds scaled(std::chrono::milliseconds limit) {
  return std::chrono::milliseconds(
      static_cast<std::chrono::milliseconds::rep>(std::ceil(static_cast<double>(limit.count()) * time_scale())));
}

}  // namespace tamrel::test_support
