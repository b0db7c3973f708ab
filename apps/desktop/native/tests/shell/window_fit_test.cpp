#include "shell/window_fit.hpp"

#include <gtest/gtest.h>

namespace tamrel::shell {
namespace {

TEST(WindowFit, TheWindowFitsTheWorkAreaButNeverGoesBelowItsMinimum) {
  const WindowSize wanted{1280, 800};
  const WindowSize minimum{960, 600};
  struct Case {
    WindowSize work_area;
    WindowSize expected;
  } cases[] = {
      {{1366, 705}, {1280, 705}},   // a laptop screen less its panel: the foot of the sidebar stays in sight
      {{1920, 1050}, {1280, 800}},  // room enough: as wanted
      {{1280, 800}, {1280, 800}},  {{1024, 640}, {1024, 640}},
      {{800, 500}, {960, 600}},  // below the minimum the minimum wins
      {{0, 0}, {1280, 800}},     // no work area known
      {{1100, -1}, {1100, 800}},
  };
  for (const auto& c : cases) {
    auto fitted = fit_to_work_area(wanted, minimum, c.work_area);
    EXPECT_EQ(fitted, c.expected) << c.work_area.width << "x" << c.work_area.height << " gives " << fitted.width << "x"
                                  << fitted.height;
  }
}

}  // namespace
}  // namespace tamrel::shell
