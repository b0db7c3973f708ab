// The updater service of the end-to-end hosts: the updater module's own service,
// built over the test HTTP transport. Endpoint, CA, connect-to and key come from
// the environment (test hosts only); the version is the host's compiled-in one.
//
//   TAMREL_E2E_ENDPOINT    https URL of latest.json
//   TAMREL_E2E_CA          PEM file of the test CA
//   TAMREL_E2E_CONNECT_TO  HOST:PORT:127.0.0.1:PORT
//   TAMREL_E2E_PUBKEY      the minisign public key, base64 of the key file
//
// On start-up of the service it prints "UPDATER version=V program=P pid=N".
#include "lib/runtime.hpp"
#include "net/http_client.hpp"
#include "shell/services.hpp"
#include "updater/shell_service.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tamrel::shell {
namespace {

Result<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return make_error(std::string(name) + " is not set");
  return std::string(value);
}

Result<std::shared_ptr<updater::Updater>> make_test_updater([[maybe_unused]] const context::AppContext& context) {
  auto endpoint = env("TAMREL_E2E_ENDPOINT");
  auto ca = env("TAMREL_E2E_CA");
  auto connect_to = env("TAMREL_E2E_CONNECT_TO");
  auto pubkey = env("TAMREL_E2E_PUBKEY");
  for (const auto* value : {&endpoint, &ca, &connect_to, &pubkey})
    if (!*value) return make_error(value->error());

  updater::UpdaterSettings settings;
  settings.endpoints = {endpoint.value()};
  settings.pubkey = pubkey.value();
#ifdef TAMREL_E2E_VERSION
  settings.current_version = TAMREL_E2E_VERSION;
#else
  settings.current_version = context.version;
#endif

  const auto& program = updater::startup_program_path();
  std::printf("UPDATER version=%s program=%s pid=%d\n", settings.current_version.c_str(), program.c_str(),
              static_cast<int>(getpid()));
  std::fflush(stdout);

  auto layout = updater::layout_for_program(program);
  if (!layout) return make_error(layout.error());
  auto installer = std::make_shared<updater::FolderInstaller>(layout.value(), updater::make_program_runner());
  auto http = net::make_http_client(net::TestTransport{ca.value(), connect_to.value()});
  return updater::Updater::create(std::move(settings), std::move(http), std::move(installer));
}

}  // namespace

std::shared_ptr<ShellService> host_updater_service() {
  auto spawn = [](std::function<void()> task) { Runtime::shared().spawn_blocking(std::move(task)); };
  return std::make_shared<updater::UpdaterService>(make_test_updater, spawn);
}

}  // namespace tamrel::shell
