// edevlet_get of the e-Devlet end-to-end host: the program's own relay over the
// test HTTP transport, so that its requests reach the loopback TLS server under
// the service's real host name. Only this host reads the CA and the rerouting,
// from its environment:
//
//   TAMREL_E2E_CA          PEM file of the test CA (the only one trusted)
//   TAMREL_E2E_CONNECT_TO  m.turkiye.gov.tr:443:127.0.0.1:PORT
//
// Linked ahead of the edevlet library, this definition stands in for the shipped
// one: the linker takes an archive member only for a symbol still missing, so the
// shipped edevlet.cpp is left out of this host (and this file out of tamrel-desktop).
#include "edevlet/edevlet.hpp"
#include "edevlet/relay.hpp"
#include "net/http_client.hpp"

#include <cstdlib>

namespace tamrel::edevlet {

CommandResult edevlet_get(const std::string& url, const std::optional<std::string>& session) {
  const char* ca = std::getenv("TAMREL_E2E_CA");
  const char* connect_to = std::getenv("TAMREL_E2E_CONNECT_TO");
  if (ca == nullptr || connect_to == nullptr)
    return CommandResult::failure("TAMREL_E2E_CA and TAMREL_E2E_CONNECT_TO are not set");
  auto client = net::make_http_client(net::TestTransport{ca, connect_to});
  return relay_request(*client, url, session);
}

}  // namespace tamrel::edevlet
