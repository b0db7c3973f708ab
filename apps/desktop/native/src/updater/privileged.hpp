#pragma once
// The administrator's half of an update (the installation's bin/tamrel-update-apply,
// run through pkexec when the user may not write beside the installation).
//
// Everything the user's process hands over is treated as untrusted, and nothing is
// done on a path that someone else could change in between:
// - The installation and the folder above it must belong to the administrator and
//   be writable by no one else; both are opened once and every later step works
//   from those descriptors (openat, mkdirat, fchownat, renameat2).
// - The package is opened with the calling user's rights (the uid pkexec names) and
//   must be a regular file that user owns, so the helper never reads or opens
//   anything the user could not; every refusal of it reads the same, so the answer
//   tells nothing about files the user cannot see.
// - It is read once into the run's own folder, which only the administrator can
//   write; the signature is verified there with the key compiled into the helper,
//   and only that copy is unpacked and swapped in (swap.hpp).
// - The signed version must rank above the installed one, so the step cannot be
//   used to put an older signed release back.

#include "lib/result.hpp"
#include "updater/installer.hpp"
#include "updater/minisign.hpp"
#include "updater/version.hpp"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace tamrel::updater {

struct PrivilegedInstall {
  InstallLayout layout;           // from where the helper itself lies, never from its caller
  std::filesystem::path package;  // the caller's file, an absolute path
  std::string signature;          // either form parse_signature takes
  PublicKey key;
  Version installed;
  std::string platform;
  uid_t caller = 0;         // whose rights open the package
  uid_t administrator = 0;  // who must own the installation and the folder above it
  FileOps ops = system_file_ops();
  std::uint64_t max_package_bytes = 512ull << 20;
  std::chrono::minutes leftover_age = std::chrono::minutes(60);            // earlier runs' folders older than this go
  std::function<void(const std::filesystem::path&)> after_copy = nullptr;  // tests: sees the copy once it is made
};

// Why the helper stopped: the status it exits with (kHelperFailed or kHelperRefused)
// and the text it writes.
struct HelperError {
  int status = kHelperFailed;
  std::string text;
};

using PrivilegedOutcome = Result<void, HelperError>;

// The one answer to every package the helper will not read, whatever the reason.
inline constexpr const char* kPackageRefused = "the update package is not a readable file of the calling user";
// The answer for an installation someone besides the administrator may change.
inline constexpr const char* kInstallationRefused =
    "the installation and the folder above it must belong to the administrator and be writable by no one else";

PrivilegedOutcome install_privileged(const PrivilegedInstall& request);

// The helper's first step: nothing the caller set before pkexec carries into it
// (resource limits, file mode mask, signal handling, descriptors beyond the three
// standard ones, environment). Answers the calling user: the uid pkexec names in
// PKEXEC_UID, or the helper's own real uid when it runs without pkexec.
Result<uid_t> reset_helper_process();

}  // namespace tamrel::updater
