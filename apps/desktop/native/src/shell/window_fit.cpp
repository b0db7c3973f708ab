/*
 * Clamps each side of the wanted size to the work area and then raises it to the minimum, so the
 * minimum wins whenever the two conflict.
 */
#include "shell/window_fit.hpp"

#include <algorithm>

namespace tamrel::shell {

namespace {

int fit_side(int wanted, int minimum, int available) {
  int side = available > 0 ? std::min(wanted, available) : wanted;
  return std::max(side, minimum);
}

}  // namespace

WindowSize fit_to_work_area(WindowSize wanted, WindowSize minimum, WindowSize work_area) {
  return {fit_side(wanted.width, minimum.width, work_area.width),
          fit_side(wanted.height, minimum.height, work_area.height)};
}

}  // namespace tamrel::shell
