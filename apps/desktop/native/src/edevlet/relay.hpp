#pragma once
// One request of the IMEI registry lookup, relayed over a given HTTP client.

#include "lib/command_result.hpp"
#include "net/http_client.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tamrel::edevlet {

inline constexpr std::chrono::seconds kTimeLimit{10};
inline constexpr std::size_t kMaxBodyBytes = 65'536;

bool is_allowed_url(std::string_view url);
// At most 128 characters, each an ASCII letter or digit, "-" or "_"; "" is valid.
bool is_valid_session(std::string_view session);

// {"status": n, "body": text}, status first.
nlohmann::ordered_json provider_response(int status, std::string body);

// Answers the provider response, "url_not_allowed", "response_too_large" or the
// HTTP client's description of a failure. An invalid session is dropped silently.
CommandResult relay_request(net::HttpClient& client, const std::string& url, const std::optional<std::string>& session);

}  // namespace tamrel::edevlet
