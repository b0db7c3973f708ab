#include "updater/archive.hpp"

#include "lib/posix.hpp"
#include "lib/system_text.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamrel::updater {
namespace {

namespace fs = std::filesystem;

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;

// The entry's path inside the folder ("./a/b" → "a/b"), or nothing when it escapes
// (absolute, "..", empty). Paths are checked lexically before anything is written.
std::optional<std::string> inside_path(const char* raw) {
  if (raw == nullptr) return std::nullopt;
  std::string_view path = raw;
  if (path.empty() || path.front() == '/') return std::nullopt;
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    auto slash = path.find('/');
    auto part = path.substr(0, slash);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  if (parts.empty()) return std::string();  // the folder itself ("./")
  std::string joined;
  for (auto part : parts) {
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined;
}

// A symbolic link is kept only when its target, taken from the link's own folder,
// stays inside the unpacked tree.
bool symlink_stays_inside(const std::string& link_path, const char* target) {
  if (target == nullptr || *target == '\0' || *target == '/') return false;
  std::vector<std::string_view> stack;
  std::string_view folder = link_path;
  auto last = folder.rfind('/');
  folder = last == std::string_view::npos ? std::string_view() : folder.substr(0, last);
  auto push_parts = [&stack](std::string_view path) {
    while (!path.empty()) {
      auto slash = path.find('/');
      auto part = path.substr(0, slash);
      if (part == "..") {
        if (stack.empty()) return false;
        stack.pop_back();
      } else if (!part.empty() && part != ".") {
        stack.push_back(part);
      }
      if (slash == std::string_view::npos) break;
      path.remove_prefix(slash + 1);
    }
    return true;
  };
  return push_parts(folder) && push_parts(target);
}

}  // namespace

int resolve_beneath(int root, const std::string& rel) {
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  posix::Fd fd(static_cast<int>(::syscall(SYS_openat2, root, rel.c_str(), &how, sizeof how)));
  return fd.valid() ? 0 : errno;
}

// Each component is looked at without following it (readlinkat); a link's text is
// walked from where the link stands.
int resolve_beneath_by_hand(int root, const std::string& rel) {
  std::vector<std::string> pending;  // components still to walk, last first
  auto push = [&pending](std::string_view path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
      auto slash = path.find('/');
      auto part = path.substr(0, slash);
      if (!part.empty() && part != ".") parts.emplace_back(part);
      if (slash == std::string_view::npos) break;
      path.remove_prefix(slash + 1);
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  };
  push(rel);
  std::vector<std::string> at;  // where the walk stands, below root
  int links = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == "..") {
      if (at.empty()) return EXDEV;
      at.pop_back();
      continue;
    }
    std::string here;
    for (const auto& p : at) here += p + "/";
    here += part;
    char target[4096];
    ssize_t n = ::readlinkat(root, here.c_str(), target, sizeof target - 1);
    if (n < 0) {
      if (errno != EINVAL) return errno;  // missing, or not readable
      at.push_back(part);                 // not a link: step into it
      continue;
    }
    if (++links > 40) return ELOOP;
    target[n] = '\0';
    if (target[0] == '/') return EXDEV;
    push(target);
  }
  return 0;
}

namespace {

// Every link of the unpacked tree must resolve inside it, however links lead to
// one another ("here -> ." and then "escape -> here/../x" passes any check of one
// link's text). Answers the first link that does not.
Result<void> check_links_resolve_inside(const fs::path& root) {
  posix::Fd dir(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return make_error("cannot check the update: " + system_text(errno));
  std::error_code ec;
  Result<void> verdict;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink(ec)) continue;
    auto rel = it->path().lexically_relative(root).string();
    int refused = resolve_beneath(dir.get(), rel);
    if (refused == ENOSYS) refused = resolve_beneath_by_hand(dir.get(), rel);
    if (refused != 0) {
      verdict = make_error("update package refused: link pointing outside the folder: " + rel);
      break;
    }
  }
  if (verdict && ec) return make_error("cannot check the update: " + ec.message());
  return verdict;
}

std::string archive_text(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unknown archive error";
}

// Checks an entry and points it into the folder; false for the folder's own entry
// ("./"), which is not written: the folder already exists with its own mode.
Result<bool> check_and_place(archive_entry* entry, const fs::path& into) {
  auto rel = inside_path(archive_entry_pathname(entry));
  if (!rel)
    return make_error("update package refused: entry outside the folder: " +
                      std::string(archive_entry_pathname(entry) ? archive_entry_pathname(entry) : ""));
  if (const char* hard = archive_entry_hardlink(entry)) {
    auto target = inside_path(hard);
    if (!target || target->empty()) return make_error("update package refused: hard link outside the folder: " + *rel);
    archive_entry_copy_hardlink(entry, (into / *target).c_str());
  } else {
    switch (archive_entry_filetype(entry)) {
      case AE_IFREG:
      case AE_IFDIR:
        break;
      case AE_IFLNK:
        if (!symlink_stays_inside(*rel, archive_entry_symlink(entry)))
          return make_error("update package refused: link pointing outside the folder: " + *rel);
        break;
      default:
        return make_error("update package refused: unsupported entry type: " + *rel);
    }
  }
  if (rel->empty())
    return archive_entry_filetype(entry) == AE_IFDIR && !archive_entry_hardlink(entry)
               ? Result<bool>(false)
               : Result<bool>(make_error("update package refused: unnamed entry"));
  archive_entry_copy_pathname(entry, (into / *rel).c_str());
  // Never carry set-id bits from a package into the installation.
  archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
  return true;
}

Result<void> copy_data(archive* in, archive* out) {
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  while (true) {
    int status = archive_read_data_block(in, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return {};
    if (status < ARCHIVE_WARN) return make_error("update package is damaged: " + archive_text(in));
    if (archive_write_data_block(out, block, size, offset) < ARCHIVE_WARN)
      return make_error("cannot write the update: " + archive_text(out));
  }
}

}  // namespace

Result<void> unpack_tar_gz(const fs::path& archive_path, const fs::path& into) {
  ReadArchive in(archive_read_new(), &archive_read_free);
  WriteArchive out(archive_write_disk_new(), &archive_write_free);
  if (!in || !out) return make_error("out of memory");
  archive_read_support_filter_gzip(in.get());
  archive_read_support_format_tar(in.get());
  // Entries are checked and rewritten to absolute paths under the folder before they
  // are written; libarchive still refuses to write through links and ".." parts.
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  if (archive_read_open_filename(in.get(), archive_path.c_str(), 1 << 16) != ARCHIVE_OK)
    return make_error("update package is damaged: " + archive_text(in.get()));

  // A relative folder is taken from the working folder as it is (the administrator's
  // step works from a descriptor of its own folder); an absolute one is resolved
  // first, since libarchive refuses links anywhere on the path it writes.
  std::error_code ec;
  const fs::path root = into.is_relative() ? into : fs::canonical(into, ec);
  if (ec || !fs::is_directory(root, ec))
    return make_error("cannot unpack the update into " + into.string() + ": " + ec.message());
  bool any = false;
  archive_entry* entry = nullptr;
  while (true) {
    int status = archive_read_next_header(in.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) return make_error("update package is damaged: " + archive_text(in.get()));
    auto placed = check_and_place(entry, root);
    if (!placed) return make_error(placed.error());
    if (!placed.value()) continue;
    if (archive_write_header(out.get(), entry) < ARCHIVE_WARN)
      return make_error("cannot write the update: " + archive_text(out.get()));
    if (archive_entry_size(entry) > 0)
      if (auto copied = copy_data(in.get(), out.get()); !copied) return copied;
    if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN)
      return make_error("cannot write the update: " + archive_text(out.get()));
    any = true;
  }
  if (archive_write_close(out.get()) != ARCHIVE_OK)
    return make_error("cannot write the update: " + archive_text(out.get()));
  if (!any) return make_error("update package is empty");
  return check_links_resolve_inside(root);
}

}  // namespace tamrel::updater
