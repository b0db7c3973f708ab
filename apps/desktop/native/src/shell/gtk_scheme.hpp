#pragma once
// The shell:// scheme's WebKit side: each request answered from the page source.

#include "shell/scheme.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace tamrel::shell {

// Finishes request with the answer for its host and path (pages carry page_csp).
void finish_scheme_request(WebKitURISchemeRequest* request, const PageSource& source, const std::string& page_csp);

}  // namespace tamrel::shell
