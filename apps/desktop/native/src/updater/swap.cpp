/*
 * Carries out the swap described in the header with descriptor-relative calls only. walk_below is
 * a depth-first traversal that never follows links; flushing, removal and ownership change all go
 * through it. RunFolder::make creates the private run folder, and put_in_place then flushes,
 * exchanges, flushes the parent and removes the old tree, each step first passed through the
 * StepHook. sweep_update_folders clears folders left by runs that died. Inside, errors travel as
 * errno values; the public functions turn them into Result messages with system_text.
 */
#include "updater/swap.hpp"

#include "lib/posix.hpp"
#include "lib/system_text.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace tamrel::updater {
namespace {

int open_folder_fd(int at, const char* name) {
  // O_NOFOLLOW makes the open fail when the last part is a link, and O_DIRECTORY when it is not a
  // folder; the result is -1 with errno set on failure.
  return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in a folder, read through a descriptor of its own.
int list_folder(int folder, std::vector<std::string>& names) {
  // fdopendir takes over the descriptor it is given, and closedir closes it. Reopening "." gives
  // the stream its own descriptor and leaves the caller's folder descriptor open.
  posix::Fd own(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!own.valid()) return errno;
  DIR* dir = ::fdopendir(own.get());
  if (dir == nullptr) return errno;
  (void)own.release();  // the stream closes it
  // readdir returns null both at the end and on an error; only a changed errno tells the two
  // apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {  // NOLINT(concurrency-mt-unsafe): this call's own stream
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // errno is saved before closedir, which may change it.
  int err = errno;
  ::closedir(dir);
  return err;
}

using Visit = std::function<int(int folder, const char* name, const struct stat& st)>;

// Calls visit for every entry below `folder`, a folder after everything in it;
// links are not followed. Stops at the first errno.
int walk_below(int folder, const Visit& visit) {
  // All names are read first and the stream closed, so visits that unlink entries never change a
  // folder while it is being read.
  std::vector<std::string> names;
  if (int err = list_folder(folder, names); err != 0) return err;
  for (const auto& name : names) {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW reports a link as a link, so a link to a folder is never descended into.
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISDIR(st.st_mode)) {
      posix::Fd child(open_folder_fd(folder, name.c_str()));
      if (!child.valid()) return errno;
      // A folder's contents are visited before the folder itself, so removal can take an emptied
      // folder with AT_REMOVEDIR.
      if (int err = walk_below(child.get(), visit); err != 0) return err;
    }
    if (int err = visit(folder, name.c_str(), st); err != 0) return err;
  }
  return 0;
}

// Every file and folder of the tree, and the tree itself, on disk. An entry this
// process may not open (a file without read permission) is flushed with the whole
// file system instead.
int flush_tree(int tree) {
  bool unopened = false;
  int err = walk_below(tree, [&unopened](int folder, const char* name, const struct stat& st) {
    // Only regular files and folders are opened; sockets, pipes and devices are skipped as well as
    // links.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return 0;  // a link lives in its folder, flushed with it
    posix::Fd entry(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!entry.valid() && errno == EACCES) {
      unopened = true;
      return 0;
    }
    if (!entry.valid()) return errno;
    return ::fsync(entry.get()) == 0 ? 0 : errno;
  });
  // syncfs on the tree's file system also writes the files that could not be opened.
  if (err == 0 && unopened && ::syncfs(tree) != 0) err = errno;
  if (err != 0) return err;
  // The tree's own folder is flushed last, after every entry below it.
  return ::fsync(tree) == 0 ? 0 : errno;
}

int exchange(int from_folder, const char* from, int to_folder, const char* to) {
  // Swaps the two names in one step; both must exist. Returns 0 or errno.
  return ::renameat2(from_folder, from, to_folder, to, RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// The exchange changed entries in both folders, so both are flushed.
int flush_folders(int first, int second) {
  if (::fsync(first) != 0) return errno;
  return ::fsync(second) == 0 ? 0 : errno;
}

// Six characters taken from the 62 letters and digits; sizeof kLetters - 1 leaves out the
// terminating NUL. A byte of 65 gives 65 % 62 = 3, which is 'D'. When getrandom does not fill all
// six bytes, they come from the time and process id, each byte taking the seed shifted 3 bits
// further. A clashing name is retried by RunFolder::make.
std::string random_suffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    auto seed = static_cast<unsigned long>(std::time(nullptr)) ^ static_cast<unsigned long>(::getpid());
    for (auto& byte : bytes) byte = static_cast<unsigned char>(seed >>= 3);
  }
  std::string suffix;
  for (unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

}  // namespace

Result<posix::Fd> open_folder(int at, const std::string& name) {
  posix::Fd fd(open_folder_fd(at, name.c_str()));
  if (!fd.valid()) return make_error("cannot open " + name + ": " + system_text(errno));
  return fd;
}

Result<RunFolder> RunFolder::make(int parent, const std::string& install_name) {
  // Up to 100 names are tried. Only EEXIST moves on to a new name; any other mkdirat error stops
  // at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "." + install_name + ".update-" + random_suffix();
    if (::mkdirat(parent, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return make_error("cannot create a folder for the update beside the installation: " + system_text(errno));
    }
    posix::Fd folder(open_folder_fd(parent, name.c_str()));
    // The object is built before the checks below, so its destructor removes the new folder when
    // they fail.
    RunFolder run(parent, name, std::move(folder));
    // fchmod sets exactly 0700 whatever the umask removed from mkdirat's mode.
    if (!run.folder_.valid() || ::fchmod(run.fd(), 0700) != 0)
      return make_error("cannot prepare the folder for the update: " + system_text(errno));
    return run;
  }
  return make_error("cannot create a folder for the update beside the installation: no free name");
}

RunFolder::~RunFolder() {
  if (!name_.empty()) remove_tree_at(parent_, name_);
}

Result<void> put_in_place(RunFolder& run, const std::string& install_name, const StepHook& before) {
  // before_step gives an errno-like number; anything but 0 fails the step that follows.
  auto step = [&before](InstallStep which) { return before_step(before, which); };
  const char* installation = install_name.c_str();

  int err = step(InstallStep::Flush);
  if (err == 0) {
    posix::Fd tree(open_folder_fd(run.fd(), kRunTree));
    err = !tree.valid() ? errno : flush_tree(tree.get());
    if (err == 0 && ::fsync(run.fd()) != 0) err = errno;
  }
  if (err != 0) return make_error("cannot write the update to disk: " + system_text(err));

  // After the exchange, the run's "tree" entry holds the old installation.
  if (err = step(InstallStep::Exchange); err == 0) err = exchange(run.fd(), kRunTree, run.parent(), installation);
  if (err != 0) return make_error("cannot replace the installation: " + system_text(err));

  // Until the folders are on disk a power cut may bring back either tree, so the old
  // one stays; when they cannot be flushed the old installation is put back.
  if (err = step(InstallStep::FlushParent); err == 0) err = flush_folders(run.parent(), run.fd());
  if (err != 0) {
    // When swapping back also fails, the run folder (holding the old tree) is kept for the sweep.
    // When the swap back succeeds, the folder holds the unused new tree, and the destructor
    // removes it.
    if (exchange(run.fd(), kRunTree, run.parent(), installation) != 0) run.keep();
    return make_error("cannot write the update to disk: " + system_text(err));
  }

  // A failed RemoveOld step only skips the removal; the update has already succeeded.
  if (step(InstallStep::RemoveOld) == 0) remove_tree_at(run.parent(), run.name());
  run.keep();  // removed now, or left to the start-up sweep
  return {};
}

void remove_tree_at(int at, const std::string& name) {
  struct stat st {};
  // An entry that is already gone is nothing to do.
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlinkat(at, name.c_str(), 0);
    return;
  }
  posix::Fd folder(open_folder_fd(at, name.c_str()));
  if (!folder.valid()) return;
  // The visitor always returns 0, so one entry that cannot be removed does not stop the rest.
  walk_below(folder.get(), [](int in, const char* entry, const struct stat& s) {
    ::unlinkat(in, entry, S_ISDIR(s.st_mode) ? AT_REMOVEDIR : 0);
    return 0;
  });
  ::unlinkat(at, name.c_str(), AT_REMOVEDIR);
}

Result<void> hand_over_tree(int tree, uid_t uid, gid_t gid) {
  // AT_SYMLINK_NOFOLLOW changes the owner of links themselves. The walk stops at the first
  // failure, and the tree's own folder changes owner last.
  int err = walk_below(tree, [uid, gid](int in, const char* entry, const struct stat&) {
    return ::fchownat(in, entry, uid, gid, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  });
  if (err == 0 && ::fchown(tree, uid, gid) != 0) err = errno;
  if (err != 0) return make_error("cannot hand over the update: " + system_text(err));
  return {};
}

void sweep_update_folders(int parent, const InstallLayout& layout, uid_t owner, std::chrono::minutes min_age) {
  const std::string install_name = layout.install_dir.filename().string();
  struct stat program {};
  const std::string program_path = install_name + "/" + layout.program_rel.string();
  // The installation counts as standing only when its program is a regular file with the owner's
  // execute bit set. Otherwise nothing is removed, since a run folder may hold the only copy.
  if (::fstatat(parent, program_path.c_str(), &program, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(program.st_mode) ||
      (program.st_mode & S_IXUSR) == 0)
    return;  // no installation stands: what lies beside it may be all there is

  // For an installation named "app" this is ".app.update-".
  const std::string prefix = "." + install_name + ".update-";
  const std::time_t now = std::time(nullptr);
  std::vector<std::string> names;
  // A listing error is ignored, and whatever names were read are still swept.
  list_folder(parent, names);
  for (const auto& name : names) {
    if (!name.starts_with(prefix)) continue;
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != owner)
      continue;
    // Age comes from the modification time. With a min_age of 60 minutes the limit is 3600 s, so a
    // folder changed 600 s ago is kept.
    if (now - st.st_mtime < std::chrono::duration_cast<std::chrono::seconds>(min_age).count()) continue;
    remove_tree_at(parent, name);
  }
}

}  // namespace tamrel::updater
