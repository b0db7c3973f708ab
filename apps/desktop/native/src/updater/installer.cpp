/*
 * Chooses how a verified package replaces the installation and carries it out. When the user may
 * write both the installation and the folder above it, FolderInstaller::install unpacks the
 * package into a run folder beside the installation through stage_package and hands that folder to
 * put_in_place. Otherwise install_as_admin runs the installation's own helper through pkexec and
 * the ProgramRunner, and turns the exit status into a message. The Stage and Unpack steps first
 * consult ops_.before, and the same hook is passed on to put_in_place.
 */
#include "updater/installer.hpp"

#include "lib/process.hpp"
#include "lib/system_text.hpp"
#include "updater/archive.hpp"
#include "updater/swap.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tamrel::updater {
namespace {

namespace fs = std::filesystem;

// Exit statuses of pkexec when permission is not given (dismissed, or not authorised).
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;

// pkexec and the helper run with the program's own streams (pkexec may ask there).
class SystemProgramRunner : public ProgramRunner {
 public:
  // The result carries the exit code only when the program exited normally; death by a signal
  // becomes an error, so a caller never takes it for a status such as 126.
  Result<int> run(const std::vector<std::string>& argv) override {
    if (argv.empty()) return make_error("no program to run");
    process::Command command;
    command.program = argv[0];
    command.args.assign(argv.begin() + 1, argv.end());
    command.streams = process::Streams::inherited;
    auto ran = process::system_runner().run(command);
    if (!ran) {
      // Failure::Start means the program never ran; any other failure came after it started, so it
      // is reported as a failure to wait.
      const bool started = ran.error().kind != process::Failure::Start;
      return make_error((started ? "cannot wait for " : "cannot start ") + argv[0] + ": " + ran.error().text);
    }
    if (ran.value().exited) return ran.value().exit_code;
    return make_error(argv[0] + " ended by signal " + std::to_string(ran.value().signal));
  }
};

// symlink_status does not follow a link, so a link at the program's path is refused instead of
// being judged by its target; the owner's execute bit must also be set.
Result<void> check_staged_program(const fs::path& staged, const fs::path& program_rel) {
  std::error_code ec;
  auto status = fs::symlink_status(staged / program_rel, ec);
  if (ec || !fs::is_regular_file(status) || (status.permissions() & fs::perms::owner_exec) == fs::perms::none)
    return make_error("update package has no program at " + program_rel.string());
  return {};
}

}  // namespace

Result<void> stage_package(const fs::path& archive, const fs::path& staged, const fs::path& program_rel) {
  if (auto unpacked = unpack_tar_gz(archive, staged); !unpacked) return unpacked;
  return check_staged_program(staged, program_rel);
}

// Example: /opt/tamrel/bin/tamrel-desktop gives install_dir /opt/tamrel and program_rel
// bin/tamrel-desktop; a relative path, or a program whose folder is not named bin, is refused.
Result<InstallLayout> layout_for_program(const fs::path& program) {
  if (program.empty() || !program.is_absolute() || program.parent_path().filename() != "bin")
    return make_error("this program is not an installed copy (expected <folder>/bin/" + program.filename().string() +
                      ")");
  fs::path install = program.parent_path().parent_path();
  if (install == install.root_path()) return make_error("this program is not an installed copy");
  return InstallLayout{install, fs::path("bin") / program.filename()};
}

const fs::path& startup_program_path() {
  // Initialised once, on the first call; later calls return the same path even after the folder is
  // renamed, and an unreadable link gives an empty path.
  static const fs::path path = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
  }();
  return path;
}

std::shared_ptr<ProgramRunner> make_program_runner() { return std::make_shared<SystemProgramRunner>(); }

void remove_update_leftovers(const InstallLayout* layout, const fs::path& temp, std::chrono::minutes min_age) {
  const auto now = fs::file_time_type::clock::now();
  // Beside the installation, sweep_update_folders gets the parent's descriptor and the effective
  // user id; in temp only names starting with one of the two prefixes are considered.
  auto sweep = [&](const fs::path& folder, const std::vector<std::string>& prefixes) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const auto name = it->path().filename().string();
      bool ours = false;
      for (const auto& prefix : prefixes) ours = ours || name.starts_with(prefix);
      if (!ours || it->is_symlink()) continue;
      std::error_code age_error;
      auto changed = fs::last_write_time(it->path(), age_error);
      // An entry is removed only when its time can be read and is at least min_age old: with the
      // default 60 minutes, a folder written 20 minutes ago stays.
      if (age_error || now - changed < min_age) continue;
      fs::remove_all(it->path(), age_error);
    }
  };
  if (layout != nullptr && !layout->install_dir.empty()) {
    if (auto parent = open_folder(AT_FDCWD, layout->install_dir.parent_path().string()))
      sweep_update_folders(parent.value().get(), *layout, ::geteuid(), min_age);
  }
  if (!temp.empty()) sweep(temp, {"tamrel-download-", "tamrel-update-"});
}

// access checks the real user id; creating entries needs W_OK and entering the folder needs X_OK.
// The null hook lets every step run.
FileOps system_file_ops() {
  return FileOps{
      [](const fs::path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; },
      nullptr,
  };
}

FolderInstaller::FolderInstaller(InstallLayout layout, std::shared_ptr<ProgramRunner> runner, FileOps ops)
    : layout_(std::move(layout)), runner_(std::move(runner)), ops_(std::move(ops)) {}

std::vector<std::string> FolderInstaller::privileged_install_command(const fs::path& install_dir,
                                                                     const fs::path& archive,
                                                                     const std::string& signature) {
  // The helper comes from the installed bin folder, for example
  // /opt/tamrel/bin/tamrel-update-apply, and the package and signature travel as separate
  // arguments.
  return {"pkexec", (install_dir / "bin" / kUpdateHelperName).string(), archive.string(), signature};
}

Result<void> FolderInstaller::install(const fs::path& verified_archive, const std::string& signature) {
  const fs::path& install = layout_.install_dir;
  std::error_code ec;
  if (!fs::is_directory(install, ec)) return make_error("installation folder not found: " + install.string());

  const fs::path parent = install.parent_path();
  // Without the right to write beside the installation and in it (moving a folder to
  // another folder rewrites its ".."), the administrator step does everything, from
  // its own copy of the package: nothing the user's process unpacked or verified is
  // handed to it.
  if (!ops_.writable(parent) || !ops_.writable(install)) return install_as_admin(verified_archive, signature);

  // Unpacked beside the installation, so that the exchange stays on one file system.
  auto parent_folder = open_folder(AT_FDCWD, parent.string());
  if (!parent_folder) return make_error(parent_folder.error());
  // This hook runs before the run folder exists, so refusing here leaves nothing beside the
  // installation.
  if (int err = before_step(ops_.before, InstallStep::Stage); err != 0)
    return make_error("cannot create a folder for the update beside the installation: " + system_text(err));
  auto run = RunFolder::make(parent_folder.value().get(), install.filename().string());
  if (!run) return make_error(run.error());
  const fs::path tree = parent / run.value().name() / kRunTree;
  if (int err = before_step(ops_.before, InstallStep::Unpack); err != 0)
    return make_error("cannot unpack the update: " + system_text(err));
  if (::mkdirat(run.value().fd(), kRunTree, 0700) != 0)
    return make_error("cannot unpack the update: " + system_text(errno));
  if (auto ready = stage_package(verified_archive, tree, layout_.program_rel); !ready) return ready;
  auto install_status = fs::status(install, ec);
  // The unpacked tree takes the installation's permission bits, so the folder swapped in keeps
  // them; failing to read or set them stops before the exchange.
  if (!ec) fs::permissions(tree, install_status.permissions(), ec);
  if (ec) return make_error("cannot prepare the update: " + ec.message());
  return put_in_place(run.value(), install.filename().string(), ops_.before);
}

Result<void> FolderInstaller::install_as_admin(const fs::path& archive, const std::string& signature) {
  const fs::path helper = layout_.install_dir / "bin" / kUpdateHelperName;
  std::error_code ec;
  if (!fs::is_regular_file(helper, ec))
    return make_error("this installation cannot update itself as administrator: " + helper.string() + " is missing");
  auto status = runner_->run(privileged_install_command(layout_.install_dir, archive, signature));
  if (!status) return make_error("cannot ask for administrator permission to install the update: " + status.error());
  // 126 and 127 come from pkexec itself, kHelperRefused and kHelperFailed from the helper;
  // kHelperUsage falls to the default branch with its number shown.
  switch (status.value()) {
    case 0:
      return {};
    case kPkexecDismissed:
    case kPkexecNotAuthorised:
      return make_error("administrator permission to install the update was refused");
    case kHelperRefused:
      return make_error("the update package was refused as administrator; nothing was changed");
    case kHelperFailed:
      return make_error("the update could not replace the installation; nothing was changed");
    default:
      return make_error("installing the update as administrator failed (status " + std::to_string(status.value()) +
                        ")");
  }
}

}  // namespace tamrel::updater
