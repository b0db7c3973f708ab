// The parts of the context that do not need the front end's files: the resolved
// permissions and the identifier (linked alone by modules that only need those).
#include "context/app_context.hpp"

#include "context/generated.hpp"
#include "context/url_scope.hpp"

#include <algorithm>

namespace tamrel::context {

bool Permissions::allows(std::string_view command, std::string_view window_label, bool from_app_page) const {
  if (!from_app_page) return false;
  const auto& windows = generated::kGrantedWindows;
  if (std::find(windows.begin(), windows.end(), window_label) == windows.end()) return false;
  return std::binary_search(generated::kGrantedCommands.begin(), generated::kGrantedCommands.end(), command);
}

bool Permissions::url_in_scope(std::string_view url) const { return url_to_open(url).has_value(); }

std::optional<std::string> Permissions::url_to_open(std::string_view url) const {
  auto canonical = normalise_url(url);
  if (!canonical) return std::nullopt;
  bool allowed = std::any_of(generated::kOpenUrlScope.begin(), generated::kOpenUrlScope.end(),
                             [&](std::string_view pattern) { return glob_match(pattern, *canonical); });
  if (!allowed) return std::nullopt;
  return canonical;
}

std::size_t Permissions::command_count() const { return generated::kGrantedCommands.size(); }

std::string_view app_identifier() { return generated::kConfig.identifier; }
std::string_view app_version() { return generated::kConfig.version; }
std::string_view updater_pubkey() { return generated::kConfig.updater_pubkey; }

}  // namespace tamrel::context
