#include "updater/installer.hpp"

#include "updater/archive.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

extern char** environ;

namespace tamrel::updater {
namespace {

namespace fs = std::filesystem;

// Exit statuses of pkexec when permission is not given (dismissed, or not authorised).
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;
constexpr int kSwapFailed = 3;

// Run as administrator with the installation ($1) and the unpacked package ($2).
// The copy is made beside the installation so the swap is two renames on one
// file system; every failure before the second rename leaves the installation as it was.
constexpr const char* kSwapScript = R"sh(set -u
install=$1; staged=$2
parent=$(dirname -- "$install"); name=$(basename -- "$install")
new="$parent/.$name.update-new"; old="$parent/.$name.update-old"
rm -rf -- "$new" "$old" || exit 3
cp -R --preserve=mode,timestamps,links --no-preserve=ownership -- "$staged" "$new" || { rm -rf -- "$new"; exit 3; }
chown -R --reference="$install" -- "$new" && chmod --reference="$install" -- "$new" || { rm -rf -- "$new"; exit 3; }
mv -T -- "$install" "$old" || { rm -rf -- "$new"; exit 3; }
if ! mv -T -- "$new" "$install"; then mv -T -- "$old" "$install"; rm -rf -- "$new"; exit 3; fi
rm -rf -- "$old"
exit 0
)sh";

class SpawnRunner : public ProgramRunner {
 public:
  Result<int> run(const std::vector<std::string>& argv) override {
    if (argv.empty()) return make_error("no program to run");
    std::vector<char*> words;
    for (const auto& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, words[0], nullptr, nullptr, words.data(), environ);
    if (failed != 0) return make_error("cannot start " + argv[0] + ": " + std::strerror(failed));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return make_error("cannot wait for " + argv[0] + ": " + std::strerror(errno));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return make_error(argv[0] + " ended by signal " + std::to_string(WTERMSIG(status)));
  }
};

Result<fs::path> make_temp_dir(const fs::path& in, const std::string& prefix) {
  std::string pattern = (in / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return make_error("cannot create a folder for the update in " + in.string() + ": " + std::strerror(errno));
  return fs::path(pattern);
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// Removes a folder when it goes out of scope, unless released.
class TempFolder {
 public:
  explicit TempFolder(fs::path path) : path_(std::move(path)) {}
  ~TempFolder() {
    if (!path_.empty()) remove_quietly(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  fs::path path_;
};

Result<void> check_staged_program(const fs::path& staged, const fs::path& program_rel) {
  std::error_code ec;
  auto status = fs::symlink_status(staged / program_rel, ec);
  if (ec || !fs::is_regular_file(status) || (status.permissions() & fs::perms::owner_exec) == fs::perms::none)
    return make_error("update package has no program at " + program_rel.string());
  return {};
}

}  // namespace

Result<InstallLayout> layout_for_program(const fs::path& program) {
  if (program.empty() || !program.is_absolute() || program.parent_path().filename() != "bin")
    return make_error("this program is not an installed copy (expected <folder>/bin/" +
                      program.filename().string() + ")");
  fs::path install = program.parent_path().parent_path();
  if (install == install.root_path()) return make_error("this program is not an installed copy");
  return InstallLayout{install, fs::path("bin") / program.filename()};
}

const fs::path& startup_program_path() {
  static const fs::path path = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
  }();
  return path;
}

std::shared_ptr<ProgramRunner> make_program_runner() { return std::make_shared<SpawnRunner>(); }

void remove_update_leftovers(const InstallLayout* layout, const fs::path& temp, std::chrono::minutes min_age) {
  const auto now = fs::file_time_type::clock::now();
  auto sweep = [&](const fs::path& folder, const std::vector<std::string>& prefixes) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const auto name = it->path().filename().string();
      bool ours = false;
      for (const auto& prefix : prefixes) ours = ours || name.starts_with(prefix);
      if (!ours || it->is_symlink()) continue;
      std::error_code age_error;
      auto changed = fs::last_write_time(it->path(), age_error);
      if (age_error || now - changed < min_age) continue;
      remove_quietly(it->path());
    }
  };
  if (layout != nullptr && !layout->install_dir.empty()) {
    sweep(layout->install_dir.parent_path(), {"." + layout->install_dir.filename().string() + ".update-"});
  }
  if (!temp.empty()) sweep(temp, {"tamrel-download-", "tamrel-update-"});
}

FileOps system_file_ops() {
  return FileOps{
      [](const fs::path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; },
      [](const fs::path& from, const fs::path& to) { return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno; },
  };
}

FolderInstaller::FolderInstaller(InstallLayout layout, std::shared_ptr<ProgramRunner> runner, FileOps ops)
    : layout_(std::move(layout)), runner_(std::move(runner)), ops_(std::move(ops)) {}

std::vector<std::string> FolderInstaller::privileged_swap_command(const fs::path& install_dir, const fs::path& staged) {
  return {"pkexec", "/bin/sh", "-c", kSwapScript, "tamrel-update", install_dir.string(), staged.string()};
}

Result<void> FolderInstaller::install(const fs::path& verified_archive) {
  const fs::path& install = layout_.install_dir;
  std::error_code ec;
  auto install_status = fs::status(install, ec);
  if (ec || !fs::is_directory(install_status))
    return make_error("installation folder not found: " + install.string());

  const fs::path parent = install.parent_path();
  const bool direct = ops_.writable(parent);
  // Unpacked beside the installation when we may write there (renames stay on one
  // file system); otherwise in a private temporary folder the administrator step copies.
  auto made = direct ? make_temp_dir(parent, "." + install.filename().string() + ".update-")
                     : make_temp_dir(fs::temp_directory_path(ec), "tamrel-update-");
  if (!made) return make_error(made.error());
  TempFolder staged(made.value());

  if (auto unpacked = unpack_tar_gz(verified_archive, staged.path()); !unpacked) return unpacked;
  if (auto program = check_staged_program(staged.path(), layout_.program_rel); !program) return program;
  fs::permissions(staged.path(), install_status.permissions(), ec);
  if (ec) return make_error("cannot prepare the update: " + ec.message());

  if (!direct) return swap_as_admin(staged.path());
  auto swapped = swap_in(staged.path());
  if (swapped) staged.release();
  return swapped;
}

Result<void> FolderInstaller::swap_in(const fs::path& staged) {
  const fs::path& install = layout_.install_dir;
  const fs::path old = install.parent_path() / ("." + install.filename().string() + ".update-old");
  remove_quietly(old);  // a leftover of an interrupted update
  if (int err = ops_.rename(install, old); err != 0)
    return make_error("cannot replace the installation: " + std::string(std::strerror(err)));
  if (int err = ops_.rename(staged, install); err != 0) {
    if (int back = ops_.rename(old, install); back != 0)
      return make_error("update failed and the previous installation is at " + old.string() + ": " +
                        std::strerror(back));
    return make_error("cannot replace the installation: " + std::string(std::strerror(err)));
  }
  remove_quietly(old);
  return {};
}

Result<void> FolderInstaller::swap_as_admin(const fs::path& staged) {
  auto status = runner_->run(privileged_swap_command(layout_.install_dir, staged));
  if (!status) return make_error("cannot ask for administrator permission to install the update: " + status.error());
  switch (status.value()) {
    case 0:
      return {};
    case kPkexecDismissed:
    case kPkexecNotAuthorised:
      return make_error("administrator permission to install the update was refused");
    case kSwapFailed:
      return make_error("the update could not replace the installation; nothing was changed");
    default:
      return make_error("installing the update as administrator failed (status " + std::to_string(status.value()) +
                        ")");
  }
}

}  // namespace tamrel::updater
