// The one piece of tamrel-desktop the end-to-end hosts replace: the HTTP transport.
// Every HTTPS call trusts only the test CA and is rerouted to the test's loopback
// server; URLs, limits and everything above the transport stay the program's own.
// It stands in for the shipped make_http_client() at link time, so the shipped
// updater wiring (updater::make_shell_service) runs unchanged over it.
//
//   TAMREL_E2E_CA          PEM file of the test CA
//   TAMREL_E2E_CONNECT_TO  HOST:PORT:127.0.0.1:PORT
//
// Each transport made prints "UPDATER version=V program=P pid=N": the updater
// service asks for one when it starts, so the test sees which version ran where.
#include "context/app_context.hpp"
#include "net/http_client.hpp"
#include "updater/installer.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tamrel::net::shipped {

std::unique_ptr<HttpClient> make_http_client() {
  auto setting = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  std::printf("UPDATER version=%s program=%s pid=%d\n", std::string(context::app_version()).c_str(),
              updater::startup_program_path().c_str(), static_cast<int>(getpid()));
  std::fflush(stdout);
  return testable::make_http_client(TestTransport{setting("TAMREL_E2E_CA"), setting("TAMREL_E2E_CONNECT_TO")});
}

}  // namespace tamrel::net::shipped
