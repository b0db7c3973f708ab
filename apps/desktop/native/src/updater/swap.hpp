#pragma once
// Putting an unpacked update in place of the installation so that a crash or a
// power cut at any moment leaves one complete installation standing.
//
// Each run works in a folder of its own beside the installation,
// ".NAME.update-XXXXXX" (private to its owner), and unpacks into "tree" inside it.
// The tree is flushed to disk, then exchanged with the installation in one step
// (renameat2 with RENAME_EXCHANGE) and the folder above is flushed: before the
// exchange the installation is the old program, after it the new one, never
// neither and never part of one. Only then is the run's folder, which now holds
// the old tree, removed. A run that dies leaves nothing but its own folder, which
// the next start removes (sweep_update_folders); nothing ever removes another
// run's folder while it may still be working.
//
// Every step goes through descriptors of folders that were opened once, so a
// folder renamed or replaced by path meanwhile is never acted on.

#include "lib/posix.hpp"
#include "lib/result.hpp"
#include "updater/installer.hpp"

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>

namespace tamrel::updater {

// Opens a folder below `at` (AT_FDCWD for a path) without following a link in its last part.
Result<posix::Fd> open_folder(int at, const std::string& name);

// The run's own folder beside the installation. Removed with the object, whatever
// it holds by then (the unfinished new tree, or the old one after the exchange),
// unless kept for the start-up sweep.
class RunFolder {
 public:
  // Makes ".NAME.update-XXXXXX" in the folder open as `parent`, readable by its owner only.
  static Result<RunFolder> make(int parent, const std::string& install_name);
  ~RunFolder();
  RunFolder(RunFolder&& other) noexcept
      : parent_(other.parent_), name_(std::exchange(other.name_, {})), folder_(std::move(other.folder_)) {}
  RunFolder& operator=(RunFolder&&) = delete;
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  [[nodiscard]] int fd() const { return folder_.get(); }
  [[nodiscard]] int parent() const { return parent_; }
  [[nodiscard]] const std::string& name() const { return name_; }
  void keep() { name_.clear(); }

 private:
  RunFolder(int parent, std::string name, posix::Fd folder)
      : parent_(parent), name_(std::move(name)), folder_(std::move(folder)) {}
  int parent_;
  std::string name_;
  posix::Fd folder_;
};

// The unpacked tree's name inside the run's folder.
inline constexpr const char* kRunTree = "tree";

// Flushes the run's tree to disk, exchanges it with the installation (the entry
// `install_name` of the run's parent) and flushes the folders, then removes the run's
// folder with the old tree in it. `before` may fail any step (tests inject faults).
// A failure before the exchange changes nothing; once the exchange has happened the
// new installation stands, and only the old tree's removal is left to the sweep.
Result<void> put_in_place(RunFolder& run, const std::string& install_name, const StepHook& before);

// Removes the entry `name` of the folder open as `at`, with everything below it,
// without following links. Failures are ignored.
void remove_tree_at(int at, const std::string& name);

// Changes the owner of the tree open as `tree` and of everything below it, links
// not followed.
Result<void> hand_over_tree(int tree, uid_t uid, gid_t gid);

// What interrupted runs left beside the installation (the folder open as `parent`):
// ".NAME.update-…" folders owned by `owner` and unchanged for `min_age`, removed only
// while the installation itself stands with its program. Failures are ignored.
void sweep_update_folders(int parent, const InstallLayout& layout, uid_t owner, std::chrono::minutes min_age);

}  // namespace tamrel::updater
