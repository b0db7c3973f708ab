#pragma once
// Replacing the installed program folder with a verified package.
//
// Layout: the program runs as <install>/bin/tamrel-desktop (for example
// /opt/tamrel/bin/tamrel-desktop); <install> is the folder the package replaces
// whole. The package is a .tar.gz of that folder's contents (bin/tamrel-desktop at
// its top, with or without a leading "./"). A program that does not run from a
// "bin" folder is not an installation and is never replaced.
//
// The package is unpacked beside the installation and exchanged with it in one
// step once it is on disk (swap.hpp), so a crash leaves either the old or the new
// installation, whole. When the folder above the installation is not writable, the
// whole installation runs as administrator through pkexec and the installation's
// own update helper (bin/tamrel-update-apply, see privileged.hpp), which trusts
// nothing the user's process prepared; refused permission leaves everything as it
// was.

#include "lib/result.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tamrel::updater {

struct InstallLayout {
  std::filesystem::path install_dir;  // /opt/tamrel
  std::filesystem::path program_rel;  // bin/tamrel-desktop
};

Result<InstallLayout> layout_for_program(const std::filesystem::path& program);

// The program's own path, read from /proc/self/exe on the first call (made at
// start-up, before an update can rename the folder under the running program).
const std::filesystem::path& startup_program_path();

// Runs a program with its arguments as separate words and answers its exit status.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  virtual Result<int> run(const std::vector<std::string>& argv) = 0;
};

std::shared_ptr<ProgramRunner> make_program_runner();

// The steps of an installation, in order. Copy and HandOver are the administrator's only.
enum class InstallStep { Stage, Copy, Unpack, HandOver, Flush, Exchange, FlushParent, RemoveOld };

// Called before each step: 0 lets it run, an errno makes it fail with that error.
using StepHook = std::function<int(InstallStep)>;
inline int before_step(const StepHook& hook, InstallStep step) { return hook ? hook(step) : 0; }

// What the installer asks of the file system; tests swap them to inject faults.
struct FileOps {
  std::function<bool(const std::filesystem::path&)> writable;  // may the user create entries here?
  StepHook before;                                             // nothing: every step runs
};

FileOps system_file_ops();

// What an interrupted update leaves behind: its folders beside the installation
// (".NAME.update-…", the user's own, and only while the installation stands) and its
// downloads and staging folders in the temporary folder ("tamrel-download-…",
// "tamrel-update-…"). Removed at start-up once older than min_age, so that an update
// another copy of the program is running right now is left alone. Failures are
// ignored.
void remove_update_leftovers(const InstallLayout* layout, const std::filesystem::path& temp,
                             std::chrono::minutes min_age = std::chrono::minutes(60));

// The update helper's name, in the installation's bin folder beside the program.
inline constexpr const char* kUpdateHelperName = "tamrel-update-apply";

// Exit statuses of the update helper besides 0.
inline constexpr int kHelperUsage = 2;
inline constexpr int kHelperFailed = 3;   // nothing was changed
inline constexpr int kHelperRefused = 4;  // the package or its signature was refused; nothing was changed

// Unpacks and swaps in a package whose signature has already been verified by the
// caller; `signature` (as the release description carries it) lets a step that
// runs with other rights verify it again on its own copy.
class Installer {
 public:
  virtual ~Installer() = default;
  virtual Result<void> install(const std::filesystem::path& verified_archive, const std::string& signature) = 0;
};

class FolderInstaller : public Installer {
 public:
  FolderInstaller(InstallLayout layout, std::shared_ptr<ProgramRunner> runner, FileOps ops = system_file_ops());
  Result<void> install(const std::filesystem::path& verified_archive, const std::string& signature) override;

  // The administrator step: "pkexec", the installation's own helper, the package and its signature.
  static std::vector<std::string> privileged_install_command(const std::filesystem::path& install_dir,
                                                             const std::filesystem::path& archive,
                                                             const std::string& signature);

 private:
  Result<void> install_as_admin(const std::filesystem::path& archive, const std::string& signature);

  InstallLayout layout_;
  std::shared_ptr<ProgramRunner> runner_;
  FileOps ops_;
};

// Unpacks `archive` into the empty folder `staged` and checks the program is there.
Result<void> stage_package(const std::filesystem::path& archive, const std::filesystem::path& staged,
                           const std::filesystem::path& program_rel);

}  // namespace tamrel::updater
