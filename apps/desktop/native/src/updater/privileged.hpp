#pragma once
// The administrator's half of an update (the installation's bin/tamrel-update-apply,
// run through pkexec when the user may not write beside the installation).
//
// Everything the user's process hands over is treated as untrusted: the package is
// read once into a folder only the administrator can write, its signature is
// verified there with the key compiled into the helper, and only that copy is
// unpacked and swapped in. A file the user changes after that copy is never read
// again. The signed version must rank above the installed one, so the step cannot
// be used to put an older signed release back.

#include "lib/result.hpp"
#include "updater/installer.hpp"
#include "updater/minisign.hpp"
#include "updater/version.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace tamrel::updater {

struct PrivilegedInstall {
  InstallLayout layout;           // from where the helper itself lies, never from its caller
  std::filesystem::path package;  // the caller's file
  std::string signature;          // either form parse_signature takes
  PublicKey key;
  Version installed;
  std::string platform;
  FileOps ops = system_file_ops();
  std::uint64_t max_package_bytes = 512ull << 20;
  std::function<void(const std::filesystem::path&)> after_copy = nullptr;  // tests: sees the copy once it is made
};

struct PrivilegedOutcome {
  int status = 0;  // 0, kHelperFailed or kHelperRefused
  std::string error;
};

PrivilegedOutcome install_privileged(const PrivilegedInstall& request);

}  // namespace tamrel::updater
