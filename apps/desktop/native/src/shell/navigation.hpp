#pragma once
// Which navigations the webview may follow: only the application's own pages, and
// in sub-frames the blank and srcdoc documents the page makes itself. Everything
// else stays out of the window; web and mail links the user followed go to the
// opener, which applies its own scope.
//
// WebKit's navigation decisions do not say which frame navigates, so the main frame
// is held to the application's pages where its document changes: a main frame that
// commits anything but an application page (about:blank, say) is taken back to the
// application at once (is_app_page).

#include <chrono>
#include <optional>
#include <string_view>

namespace tamrel::shell {

enum class Navigation {
  allow,           // an application page; about:blank and about:srcdoc (sub-frames only)
  hand_to_opener,  // http, https, mailto: never in the window; to the browser if in scope
  refuse,          // anything else (file: from a drop, blob:, data:, javascript:, other schemes)
};

Navigation decide_navigation(std::string_view uri);

// Whether uri is one of the application's own pages, the only documents the main
// frame may show.
bool is_app_page(std::string_view uri);

// The page loaded again by force: after its web process was lost, or after the main
// frame left the application. Once is bad luck; a second time within a minute would
// only repeat itself (a page that keeps leaving, a process that keeps dying), so
// the window shows its notice instead.
class ForcedReloads {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::minutes kWindow{1};
  // Whether a forced reload may happen at `now`; one that may is counted.
  bool allow(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_;
};

}  // namespace tamrel::shell
