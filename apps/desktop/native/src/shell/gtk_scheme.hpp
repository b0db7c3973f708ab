#pragma once
// The shell:// scheme's WebKit side: each request answered from the page source,
// and posts to the save route answered by saving their body.

#include "downloads/file_system.hpp"
#include "lib/command_result.hpp"
#include "lib/command_table.hpp"
#include "shell/save_route.hpp"
#include "shell/scheme.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace tamrel::shell {

using SaveStreamed = std::function<CommandResult(const std::string& name, const downloads::ByteSource& body)>;

// Finishes request with the answer for its host and path (pages carry page_csp).
void finish_scheme_request(WebKitURISchemeRequest* request, const PageSource& source, const std::string& page_csp);

// What the save route reads of a request; from_main_window: sent by the window "main"'s view.
SavePost save_post_of(WebKitURISchemeRequest* request, bool from_main_window);

// Answers a post to the save route exactly once, with the command's answer as JSON
// ({"ok":true,"value":path} or {"ok":false,"error":text}); the body is read and
// saved on a worker, the answer given on the main thread. The body must be bytes
// (an array or a text): WebKit 2.50 crashes handing over a Blob body, so the
// sender is checked before the body is asked for, and the page never posts one.
void finish_save_request(WebKitURISchemeRequest* request, const SavePost& post, const CommandTable& table,
                         const SaveStreamed& save);

}  // namespace tamrel::shell
