#include "shell/navigation.hpp"

#include "shell/app_origin.hpp"

namespace tamrel::shell {

namespace {

bool starts_with_scheme(std::string_view uri, std::string_view scheme) {
  if (uri.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = uri[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

bool is_app_url(std::string_view uri, std::string_view root) {
  if (!uri.starts_with(root)) return false;
  auto rest = uri.substr(root.size());
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

}  // namespace

bool is_app_page(std::string_view uri) { return is_app_url(uri, kAppOrigin); }

Navigation decide_navigation(std::string_view uri) {
  if (is_app_page(uri)) return Navigation::allow;
  if (uri == "about:blank" || uri == "about:srcdoc") return Navigation::allow;
  if (starts_with_scheme(uri, "https:") || starts_with_scheme(uri, "http:") || starts_with_scheme(uri, "mailto:")) {
    return Navigation::hand_to_opener;
  }
  // blob: included: a document the page made would run with the page's origin and
  // bridge outside its policy's entry script, and the page has no use for one.
  return Navigation::refuse;
}

bool ForcedReloads::allow(Clock::time_point now) {
  if (last_ && now - *last_ < kWindow) return false;
  last_ = now;
  return true;
}

}  // namespace tamrel::shell
