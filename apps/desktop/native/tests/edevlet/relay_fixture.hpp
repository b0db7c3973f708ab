/*
 * Pairs a loopback TLS server posing as the mobile API host with relay_request, so relay code runs
 * unchanged against a scripted handler while the server records each request it gets.
 */
#pragma once
// The e-Devlet mobile API's host served by the loopback TLS server.

#include "edevlet/relay.hpp"
#include "edevlet/relay_config.hpp"
#include "tls_test_server.hpp"

#include <memory>
#include <string>

namespace tamrel::edevlet::testing {

inline const std::string kQueryUrl = std::string(kAllowedPrefix) + "txtImei=356938035643809";

struct FakeEdevlet {
  explicit FakeEdevlet(tamrel::testing::TlsTestServer::Handler handler)
      : server(std::string(kMobileApiHost), std::move(handler)) {}

  CommandResult get(const std::string& url, const std::optional<std::string>& session) const {
    // A fresh client per call trusts the test CA and reroutes the API host to the server's
    // loopback port.
    auto client = net::make_http_client(net::TestTransport{server.ca_file(), server.connect_to()});
    return relay_request(*client, url, session);
  }

  tamrel::testing::TlsTestServer server;
};

}  // namespace tamrel::edevlet::testing
