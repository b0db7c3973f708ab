/*
 * Checks and forwards one GET request through an HttpClient and wraps the answer. relay_request
 * refuses URLs outside the allowed prefix. It builds the request with the configured time and size
 * limits and HTTPS only. It turns a too-large reply into its own error code, while other failures
 * pass on the client's text.
 */
#include "edevlet/relay.hpp"

#include "edevlet/relay_config.hpp"
#include "lib/utf8.hpp"

#include <algorithm>

namespace tamrel::edevlet {

namespace {

constexpr std::size_t kMaxSessionLength = 128;

bool is_session_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

net::Request build_request(const std::string& url, const std::optional<std::string>& session) {
  net::Request request;
  request.url = url;
  request.timeout = kTimeLimit;
  request.max_body_bytes = kMaxBodyBytes;
  request.https_only = true;
  request.headers.push_back({"accept", "application/json"});
  // A session that fails is_valid_session is dropped without error, and the request goes out with
  // no cookie. The check allows only letters, digits, "-" and "_", so no ";" or line break reaches
  // the header.
  if (session && is_valid_session(*session)) request.headers.push_back({"cookie", "TURKIYESESSIONID=" + *session});
  return request;
}

}  // namespace

// A plain prefix comparison on the text as given, with no URL normalisation.
bool is_allowed_url(std::string_view url) { return url.substr(0, kAllowedPrefix.size()) == kAllowedPrefix; }

bool is_valid_session(std::string_view session) {
  // An empty session passes this check.
  return session.size() <= kMaxSessionLength && std::all_of(session.begin(), session.end(), is_session_char);
}

nlohmann::ordered_json provider_response(int status, std::string body) {
  // ordered_json keeps "status" before "body" in the output.
  nlohmann::ordered_json answer = nlohmann::ordered_json::object();
  answer["status"] = status;
  answer["body"] = std::move(body);
  return answer;
}

CommandResult relay_request(net::HttpClient& client, const std::string& url,
                            const std::optional<std::string>& session) {
  if (!is_allowed_url(url)) return CommandResult::failure("url_not_allowed");
  auto answer = client.get(build_request(url, session));
  if (!answer) {
    if (answer.error().kind == net::FailureKind::too_large) return CommandResult::failure("response_too_large");
    return CommandResult::failure(answer.error().text);
  }
  return CommandResult::success(provider_response(answer.value().status, utf8::lossy(answer.value().body)));
}

}  // namespace tamrel::edevlet
