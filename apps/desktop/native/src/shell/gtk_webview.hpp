#pragma once
// The webview and its side of the page bridge: a persistent web context with the
// shell:// scheme, the page scripts and the message handler in the bridge world,
// the navigation guard, and the guards on WebKit's own menus and downloads.

#include "lib/result.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace tamrel::shell {

// Answers one page call with the program's answer text; main thread only.
using PageAnswer = std::function<void(const std::string& text)>;

// What the webview reports to its owner, on the main thread.
class WebviewEvents {
 public:
  virtual ~WebviewEvents() = default;
  // A call from the bridge world (empty when it was not a string); answered exactly once.
  virtual void on_message(std::string text, PageAnswer answer) = 0;
  virtual void on_scheme_request(WebKitURISchemeRequest* request) = 0;
  // The main frame shows a new document.
  virtual void on_load_committed() = 0;
  virtual void on_web_process_terminated(WebKitWebProcessTerminationReason reason) = 0;
  // A link the user followed that leaves the application: it is the opener's to open.
  virtual void hand_to_opener(const char* uri) = 0;
};

// The webview with local storage under data_dir and cache_dir; events must outlive it.
Result<WebKitWebView*> create_webview(const std::string& data_dir, const std::string& cache_dir, WebviewEvents& events);

// Runs a script in the page's main world, answering nothing.
void run_page_script(WebKitWebView* view, const std::string& script);

}  // namespace tamrel::shell
