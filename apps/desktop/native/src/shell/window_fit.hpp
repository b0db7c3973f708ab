#pragma once
// The window's size at start on the screen it opens on: a small laptop screen (or
// one whose panels take room) must not push the window's lower part out of sight.

namespace tamrel::shell {

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The wanted size made no larger than the monitor's work area, side by side, but
// never below the window's minimum. A side of the work area that is unknown (0 or
// less) leaves that side as wanted.
WindowSize fit_to_work_area(WindowSize wanted, WindowSize minimum, WindowSize work_area);

}  // namespace tamrel::shell
