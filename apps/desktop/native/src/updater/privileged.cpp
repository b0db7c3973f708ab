#include "updater/privileged.hpp"

#include "updater/release.hpp"
#include "updater/system_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tamrel::updater {
namespace {

namespace fs = std::filesystem;

PrivilegedOutcome refused(std::string why) { return {kHelperRefused, std::move(why)}; }
PrivilegedOutcome failed(std::string why) { return {kHelperFailed, std::move(why)}; }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// Removes the staging folder however the installation ends.
class Staging {
 public:
  explicit Staging(fs::path path) : path_(std::move(path)) {}
  ~Staging() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string errno_text() { return system_text(errno); }

// One read of the caller's file into `to`: a regular file, not followed through a
// link, no larger than the limit.
Result<void> copy_package(const fs::path& from, const fs::path& to, std::uint64_t max_bytes) {
  Fd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) return make_error("cannot read the update package: " + errno_text());
  struct stat st {};
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return make_error("the update package is not a file");
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) return make_error("cannot copy the update package: " + errno_text());
  char buffer[1 << 16];
  std::uint64_t total = 0;
  for (;;) {
    ssize_t got = ::read(in.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return make_error("cannot read the update package: " + errno_text());
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    if (total > max_bytes) return make_error("the update package is too large");
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(out.get(), buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return make_error("cannot copy the update package: " + errno_text());
      done += put;
    }
  }
  if (::fsync(out.get()) != 0) return make_error("cannot copy the update package: " + errno_text());
  return {};
}

// The new folder gets the installation's owner and mode, entry by entry, links not followed.
Result<void> take_ownership(const fs::path& tree, const fs::path& install) {
  struct stat owner {};
  if (::stat(install.c_str(), &owner) != 0) return make_error("cannot read the installation: " + errno_text());
  std::error_code ec;
  if (::lchown(tree.c_str(), owner.st_uid, owner.st_gid) != 0)
    return make_error("cannot hand over the update: " + errno_text());
  for (auto it = fs::recursive_directory_iterator(tree, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (::lchown(it->path().c_str(), owner.st_uid, owner.st_gid) != 0)
      return make_error("cannot hand over the update: " + errno_text());
  }
  if (ec) return make_error("cannot hand over the update: " + ec.message());
  return {};
}

}  // namespace

PrivilegedOutcome install_privileged(const PrivilegedInstall& request) {
  auto signature = parse_signature(request.signature);
  if (!signature) return refused(signature.error());
  if (auto vouched = verify_trusted_comment(request.key, signature.value()); !vouched) return refused(vouched.error());
  auto named = read_signed_name(signature.value().trusted_comment);
  if (!named) return refused(named.error());
  if (named.value().platform != request.platform) return refused("update signature is for " + named.value().platform);
  auto version = parse_version(named.value().version);
  if (!version) return refused("update signature names no version: " + version.error());
  if (std::is_lteq(compare_versions(version.value(), request.installed)))
    return refused("update signature is for version " + named.value().version + ", not newer than the installed one");

  const fs::path& install = request.layout.install_dir;
  std::error_code ec;
  if (!fs::is_directory(install, ec)) return failed("installation folder not found: " + install.string());
  // Beside the installation, in the folder the user may not write: only this step
  // can change what lies in it, and the swap stays on one file system.
  auto made = make_private_folder(install.parent_path(), "." + install.filename().string() + ".update-");
  if (!made) return failed(made.error());
  Staging staging(made.value());
  const fs::path package = staging.path() / "package.tar.gz";
  if (auto copied = copy_package(request.package, package, request.max_package_bytes); !copied)
    return failed(copied.error());
  if (request.after_copy) request.after_copy(package);
  if (auto verified = verify_file(request.key, signature.value(), package); !verified) return refused(verified.error());

  const fs::path tree = staging.path() / "tree";
  if (!fs::create_directory(tree, ec)) return failed("cannot prepare the update: " + ec.message());
  if (auto ready = stage_package(package, tree, request.layout); !ready) return refused(ready.error());
  if (auto owned = take_ownership(tree, install); !owned) return failed(owned.error());
  if (auto swapped = swap_folder(request.layout, tree, request.ops); !swapped) return failed(swapped.error());
  return {};
}

}  // namespace tamrel::updater
