#pragma once
// Where the application page lives: the one place that writes it down.

#include <string_view>

namespace tamrel::shell {

inline constexpr std::string_view kAppScheme = "shell";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kAppOrigin = "shell://localhost";
inline constexpr std::string_view kAppRoot = "shell://localhost/";

static_assert(kAppOrigin.substr(0, kAppScheme.size()) == kAppScheme &&
              kAppOrigin.substr(kAppScheme.size(), 3) == "://" &&
              kAppOrigin.substr(kAppScheme.size() + 3) == kAppHost &&
              kAppRoot.substr(0, kAppOrigin.size()) == kAppOrigin && kAppRoot.size() == kAppOrigin.size() + 1);

}  // namespace tamrel::shell
