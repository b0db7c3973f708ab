#pragma once
// Where the application page lives: the one place that writes it down.

#include <string_view>

namespace tamrel::shell {

inline constexpr std::string_view kAppScheme = "shell";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kAppOrigin = "shell://localhost";
inline constexpr std::string_view kAppRoot = "shell://localhost/";
// The page posts a file to be saved here (POST, ?name=…): its bytes are the request
// body rather than JSON. The route is save_download's, with its rules.
inline constexpr std::string_view kSaveRoute = "/__save_download";

static_assert(kAppOrigin.substr(0, kAppScheme.size()) == kAppScheme &&
              kAppOrigin.substr(kAppScheme.size(), 3) == "://" &&
              kAppOrigin.substr(kAppScheme.size() + 3) == kAppHost &&
              kAppRoot.substr(0, kAppOrigin.size()) == kAppOrigin && kAppRoot.size() == kAppOrigin.size() + 1);

}  // namespace tamrel::shell
