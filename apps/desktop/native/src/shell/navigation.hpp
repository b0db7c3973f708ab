#pragma once
// Which navigations the webview may follow: only the application's own pages (and
// the blank or blob frames the page makes itself). Everything else stays out of the
// window; web and mail links the user followed go to the opener, which applies its
// own scope.

#include <string_view>

namespace tamrel::shell {

enum class Navigation {
  allow,           // an application page, about:blank/srcdoc, the page's own blobs
  hand_to_opener,  // http, https, mailto: never in the window; to the browser if in scope
  refuse,          // anything else (file: from a drop, data:, javascript:, other schemes)
};

Navigation decide_navigation(std::string_view uri);

}  // namespace tamrel::shell
