// tamrel-update-apply PACKAGE SIGNATURE: installs an update as administrator (run
// through pkexec by the program when it may not write beside its installation).
// The installation is the folder above this helper's own bin folder; the key and
// the installed version are the ones compiled in. See updater/privileged.hpp.

#include "context/app_context.hpp"
#include "updater/installer.hpp"
#include "updater/privileged.hpp"
#include "updater/release.hpp"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using namespace tamrel::updater;

int fail(int status, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", kUpdateHelperName, why.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) try {
  auto caller = reset_helper_process();
  if (!caller) return fail(kHelperFailed, caller.error());
  if (argc != 3) return fail(kHelperUsage, "usage: tamrel-update-apply PACKAGE SIGNATURE");
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.parent_path().filename() != "bin") return fail(kHelperFailed, "not part of an installation");
  auto layout = layout_for_program(self.parent_path() / "tamrel-desktop");
  if (!layout) return fail(kHelperFailed, layout.error());
  auto key = parse_public_key(tamrel::context::updater_pubkey());
  if (!key) return fail(kHelperFailed, "compiled-in key: " + key.error());
  auto installed = parse_version(tamrel::context::app_version());
  if (!installed) return fail(kHelperFailed, "compiled-in version: " + installed.error());

  PrivilegedInstall request{.layout = layout.value(),
                            .package = argv[1],
                            .signature = argv[2],
                            .key = key.value(),
                            .installed = installed.value(),
                            .platform = std::string(platform_key()),
                            .caller = caller.value(),
                            .administrator = ::geteuid()};
  auto outcome = install_privileged(request);
  if (!outcome) return fail(outcome.error().status, outcome.error().text);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "%s: %s\n", kUpdateHelperName, e.what());
  return kHelperFailed;
}
