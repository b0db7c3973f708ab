#include "shell/scheme.hpp"

#include "shell/app_origin.hpp"

namespace tamrel::shell {

namespace {

constexpr std::string_view kIndex = "/index.html";

// Looks only at the last segment: "/v1.2/settings" has no extension and falls back to the page;
// "/assets/app.js" has one and gets 404 when missing.
bool has_extension(std::string_view path) {
  auto slash = path.rfind('/');
  auto last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return last.find('.') != std::string_view::npos;
}

SchemeAnswer not_found() { return {404, "text/plain; charset=utf-8", "not found", std::nullopt}; }

}  // namespace

SchemeAnswer answer_scheme_request(const PageSource& source, std::string_view host, std::string_view path,
                                   std::string_view page_csp) {
  if (host != kAppHost) return not_found();
  if (path.empty() || path == "/") path = kIndex;
  if (!source.contains(path)) {
    if (has_extension(path)) return not_found();
    path = kIndex;
  }
  auto body = source.get(path);
  if (!body) return not_found();
  SchemeAnswer answer{200, std::string(context::AssetTable::content_type(path)), std::move(*body), std::nullopt};
  if (answer.content_type.starts_with("text/html")) answer.csp = std::string(page_csp);
  return answer;
}

}  // namespace tamrel::shell
