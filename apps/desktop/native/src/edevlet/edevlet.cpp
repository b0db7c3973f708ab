#include "edevlet/edevlet.hpp"

#include "edevlet/relay.hpp"
#include "net/http_client.hpp"

namespace tamrel::edevlet {

CommandResult edevlet_get(const std::string& url, const std::optional<std::string>& session) {
  // A client of its own per call: no connection or cookie outlives the request.
  auto client = net::make_http_client();
  return relay_request(*client, url, session);
}

}  // namespace tamrel::edevlet
