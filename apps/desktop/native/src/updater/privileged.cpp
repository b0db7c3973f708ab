#include "updater/privileged.hpp"

#include "lib/system_text.hpp"
#include "updater/release.hpp"
#include "updater/swap.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <vector>

namespace tamrel::updater {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPackageCopy = "package.tar.gz";

PrivilegedOutcome refused(std::string why) { return fail(HelperError{kHelperRefused, std::move(why)}); }
PrivilegedOutcome failed(std::string why) { return fail(HelperError{kHelperFailed, std::move(why)}); }

// For the span of one open: the file system sees the calling user (its uid, group
// and groups) instead of the administrator.
class CallerRights {
 public:
  explicit CallerRights(uid_t caller) {
    if (caller == ::geteuid()) {
      held_ = true;  // already the caller
      return;
    }
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> text(16384);
    if (::getpwuid_r(caller, &entry, text.data(), text.size(), &found) != 0 || found == nullptr) return;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
      groups.resize(static_cast<std::size_t>(count));
      if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) return;
    }
    groups.resize(static_cast<std::size_t>(count));
    saved_groups_.resize(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    if (::getgroups(static_cast<int>(saved_groups_.size()), saved_groups_.data()) < 0) return;
    if (::setgroups(groups.size(), groups.data()) != 0) return;
    groups_changed_ = true;
    ::setfsgid(entry.pw_gid);
    ::setfsuid(caller);
    ids_changed_ = true;
    // Each call answers the id in force before it; an invalid id changes nothing.
    held_ = ::setfsuid(static_cast<uid_t>(-1)) == static_cast<int>(caller) &&
            ::setfsgid(static_cast<gid_t>(-1)) == static_cast<int>(entry.pw_gid);
  }
  ~CallerRights() {
    if (ids_changed_) {
      ::setfsuid(::geteuid());
      ::setfsgid(::getegid());
    }
    if (groups_changed_) ::setgroups(saved_groups_.size(), saved_groups_.data());
  }
  CallerRights(const CallerRights&) = delete;
  CallerRights& operator=(const CallerRights&) = delete;
  [[nodiscard]] bool held() const { return held_; }

 private:
  std::vector<gid_t> saved_groups_;
  bool groups_changed_ = false;
  bool ids_changed_ = false;
  bool held_ = false;
};

// The caller's package, opened with the caller's rights: a regular file the caller
// owns, not reached through a link in its last part, no larger than the limit.
// O_NONBLOCK: a device or a pipe in its place is opened without waiting (and then
// refused), with no more effect than the caller could have had anyway.
Result<posix::Fd> open_package(const fs::path& package, uid_t caller, std::uint64_t max_bytes) {
  if (!package.is_absolute()) return make_error(kPackageRefused);
  posix::Fd fd;
  {
    CallerRights rights(caller);
    if (!rights.held()) return make_error(kPackageRefused);
    fd = posix::Fd(::open(package.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != caller ||
      static_cast<std::uint64_t>(st.st_size) > max_bytes)
    return make_error(kPackageRefused);
  return fd;
}

// One read of the caller's file into the run's folder.
PrivilegedOutcome copy_package(int from, int run_folder, std::uint64_t max_bytes) {
  posix::Fd out(::openat(run_folder, kPackageCopy, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.valid()) return failed("cannot copy the update package: " + system_text(errno));
  char buffer[1 << 16];
  std::uint64_t total = 0;
  for (;;) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refused(kPackageRefused);
    if (got == 0) return {};
    total += static_cast<std::uint64_t>(got);
    if (total > max_bytes) return refused(kPackageRefused);
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(out.get(), buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return failed("cannot copy the update package: " + system_text(errno));
      done += put;
    }
  }
}

struct Installation {
  posix::Fd parent;
  struct stat status {};  // the installation folder's own
};

// The folder above the installation and the installation itself, opened once and
// checked through those descriptors: owned by the administrator, writable by no one
// else. Anything less would let someone else swap what the helper works on.
Result<Installation> open_installation(const InstallLayout& layout, uid_t administrator) {
  auto sound = [administrator](const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == administrator && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  };
  auto parent = open_folder(AT_FDCWD, layout.install_dir.parent_path().string());
  if (!parent) return make_error("installation folder not found: " + parent.error());
  auto install = open_folder(parent.value().get(), layout.install_dir.filename().string());
  if (!install) return make_error("installation folder not found: " + install.error());
  Installation found{std::move(parent.value()), {}};
  struct stat above {};
  if (::fstat(found.parent.get(), &above) != 0 || ::fstat(install.value().get(), &found.status) != 0)
    return make_error("cannot read the installation: " + system_text(errno));
  if (!sound(above) || !sound(found.status)) return make_error(kInstallationRefused);
  return found;
}

// The signer's word on what the package is: this platform, and newer than what is installed.
PrivilegedOutcome check_signed_release(const PrivilegedInstall& request, const Signature& signature) {
  if (auto vouched = verify_trusted_comment(request.key, signature); !vouched) return refused(vouched.error());
  auto named = read_signed_name(signature.trusted_comment);
  if (!named) return refused(named.error());
  if (named.value().platform != request.platform) return refused("update signature is for " + named.value().platform);
  auto version = parse_version(named.value().version);
  if (!version) return refused("update signature names no version: " + version.error());
  if (std::is_lteq(compare_versions(version.value(), request.installed)))
    return refused("update signature is for version " + named.value().version + ", not newer than the installed one");
  return {};
}

// Works from the run's folder (relative paths resolve from its descriptor, not from
// a path someone could change) and goes back where it was.
class WorkingFolder {
 public:
  explicit WorkingFolder(int folder) : before_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    entered_ = before_.valid() && ::fchdir(folder) == 0;
  }
  ~WorkingFolder() {
    if (entered_) (void)::fchdir(before_.get());
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  [[nodiscard]] bool entered() const { return entered_; }

 private:
  posix::Fd before_;
  bool entered_ = false;
};

// Unpacks the verified copy into the run's tree and gives it the installation's owner and mode.
PrivilegedOutcome stage_copy(const PrivilegedInstall& request, const RunFolder& run, const struct stat& install) {
  if (int err = before_step(request.ops.before, InstallStep::Unpack); err != 0)
    return failed("cannot unpack the update: " + system_text(err));
  if (::mkdirat(run.fd(), kRunTree, 0700) != 0) return failed("cannot unpack the update: " + system_text(errno));
  if (auto ready = stage_package(kPackageCopy, kRunTree, request.layout.program_rel); !ready)
    return refused(ready.error());
  if (int err = before_step(request.ops.before, InstallStep::HandOver); err != 0)
    return failed("cannot hand over the update: " + system_text(err));
  auto tree = open_folder(run.fd(), kRunTree);
  if (!tree) return failed(tree.error());
  if (auto owned = hand_over_tree(tree.value().get(), install.st_uid, install.st_gid); !owned)
    return failed(owned.error());
  if (::fchmod(tree.value().get(), install.st_mode & 07777) != 0)
    return failed("cannot hand over the update: " + system_text(errno));
  return {};
}

}  // namespace

PrivilegedOutcome install_privileged(const PrivilegedInstall& request) {
  const std::string install_name = request.layout.install_dir.filename().string();
  auto installation = open_installation(request.layout, request.administrator);
  if (!installation) return failed(installation.error());
  const int parent = installation.value().parent.get();
  sweep_update_folders(parent, request.layout, ::geteuid(), request.leftover_age);

  auto package = open_package(request.package, request.caller, request.max_package_bytes);
  if (!package) return refused(package.error());
  auto signature = parse_signature(request.signature);
  if (!signature) return refused(signature.error());
  if (auto release = check_signed_release(request, signature.value()); !release) return release;

  // Beside the installation, in the folder only the administrator may write: only
  // this step can change what lies in it, and the exchange stays on one file system.
  if (int err = before_step(request.ops.before, InstallStep::Stage); err != 0)
    return failed("cannot create a folder for the update beside the installation: " + system_text(err));
  auto run = RunFolder::make(parent, install_name);
  if (!run) return failed(run.error());
  WorkingFolder here(run.value().fd());
  if (!here.entered()) return failed("cannot enter the folder for the update: " + system_text(errno));

  if (int err = before_step(request.ops.before, InstallStep::Copy); err != 0)
    return failed("cannot copy the update package: " + system_text(err));
  if (auto copied = copy_package(package.value().get(), run.value().fd(), request.max_package_bytes); !copied)
    return copied;
  package.value().reset();
  if (request.after_copy)
    request.after_copy(request.layout.install_dir.parent_path() / run.value().name() / kPackageCopy);
  if (auto verified = verify_file(request.key, signature.value(), kPackageCopy); !verified)
    return refused(verified.error());

  if (auto staged = stage_copy(request, run.value(), installation.value().status); !staged) return staged;
  if (auto placed = put_in_place(run.value(), install_name, request.ops.before); !placed) return failed(placed.error());
  return {};
}

// Runs first in the helper's main, before any thread exists: the environment calls are safe there.
Result<uid_t> reset_helper_process() {
  // Who called: pkexec names the user; without it the helper acts for whoever runs it.
  uid_t caller = ::getuid();
  if (const char* named = std::getenv("PKEXEC_UID")) {  // NOLINT(concurrency-mt-unsafe)
    const std::string_view text = named;
    unsigned long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value >= UINT_MAX)
      return make_error("PKEXEC_UID is not a user id");
    caller = static_cast<uid_t>(value);
  }

  struct Limit {
    int resource;
    rlim_t soft, hard;
  };
  // A limit set to stop the helper halfway (a file size, a time) would leave a
  // half-made folder; a core dump of the administrator's memory helps no one.
  static constexpr Limit kLimits[] = {
      {RLIMIT_FSIZE, RLIM_INFINITY, RLIM_INFINITY},
      {RLIMIT_CPU, RLIM_INFINITY, RLIM_INFINITY},
      {RLIMIT_AS, RLIM_INFINITY, RLIM_INFINITY},
      {RLIMIT_DATA, RLIM_INFINITY, RLIM_INFINITY},
      {RLIMIT_STACK, 8u << 20, RLIM_INFINITY},
      {RLIMIT_NOFILE, 1024, 4096},
      {RLIMIT_CORE, 0, 0},
  };
  for (const auto& limit : kLimits) {
    rlimit wanted{limit.soft, limit.hard};
    if (::setrlimit(limit.resource, &wanted) == 0) continue;
    // Without the right to raise a hard limit (not run as administrator), the most allowed.
    rlimit now{};
    if (::getrlimit(limit.resource, &now) != 0) continue;
    now.rlim_cur = limit.soft == RLIM_INFINITY || limit.soft > now.rlim_max ? now.rlim_max : limit.soft;
    ::setrlimit(limit.resource, &now);
  }
  ::umask(022);

  sigset_t none;
  sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &plain, nullptr);  // refused for the few it may not change
  // Where a limit could not be lifted (no right to raise it), a write past it fails
  // as an error, which the helper cleans up after, rather than ending it halfway;
  // so does a write to a closed stream.
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  for (int sig : {SIGXFSZ, SIGPIPE}) ::sigaction(sig, &ignored, nullptr);

  // Standard streams that were closed would otherwise be reused by the first files opened.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd)
      return make_error("cannot open the standard streams");
  if (::close_range(3, ~0U, 0) != 0) {
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  }

  ::clearenv();                                          // NOLINT(concurrency-mt-unsafe)
  ::setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);  // NOLINT(concurrency-mt-unsafe)
  return caller;
}

}  // namespace tamrel::updater
