/*
 * Tests saving a download into the user's Downloads folder, through save_download_in for bytes
 * held in memory and save_download_from for a ByteSource read while writing. The folder comes from
 * a throw-away home on the real file system or from a ScriptedFileSystem. A save makes missing
 * folders, writes the bytes to a hidden staging file, then places it under the first free name,
 * trying " (2)", " (3)" and so on whenever place reports the name taken. A failure returns the
 * system's text and removes the staged file, so the folder keeps only whole saves. Two tests
 * change process-wide settings (the umask, the file-size limit and the SIGXFSZ handler) and put
 * them back.
 */
#include "downloads/downloads.hpp"

#include "temp_home.hpp"

#include "../support/descriptors.hpp"
#include "downloads/file_system.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tamrel::downloads {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A missing file reads as an empty string.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A Downloads folder configured through user-dirs.dirs in a throw-away home.
class SaveDownload : public ::testing::Test {
 protected:
  // The fixture configures İndirilenler through user-dirs.dirs and creates it, so these tests
  // start from an existing, empty folder.
  SaveDownload() {
    home_.write_user_dirs("XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n");
    fs::create_directory(folder());
  }

  [[nodiscard]] fs::path folder() const { return home_.path() / "İndirilenler"; }
  // No config home is given, so the search reads the $HOME/.config/user-dirs.dirs written above.
  [[nodiscard]] Environment env() const { return {home_.path().string(), std::nullopt}; }

  // The default one-byte payload serves tests that care only about names.
  CommandResult save(const std::string& name, const Bytes& data = bytes_of("x")) {
    return save_download_in(system_file_system(), env(), name, data);
  }

  // directory_iterator also lists hidden entries, so a result holding only the expected names
  // proves no staging file was left.
  [[nodiscard]] std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) names.insert(entry.path().filename().string());
    return names;
  }

  testing::TempHome home_;
};

TEST_F(SaveDownload, RepeatedSavesTakeTheFirstFreeNumber) {
  const std::string name = "tamrel-2025-03-01.xlsx";
  for (const char* expected : {"tamrel-2025-03-01.xlsx", "tamrel-2025-03-01 (2).xlsx", "tamrel-2025-03-01 (3).xlsx"}) {
    // Each file holds its own expected name as content, so a write that lands under the wrong name
    // shows up on reading.
    auto result = save(name, bytes_of(expected));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), (folder() / expected).string());
    EXPECT_EQ(read_all(folder() / expected), expected);
  }
  // After (2) is removed, the next save takes (2) again: the search starts from the bare name each
  // time, not after the highest number.
  fs::remove(folder() / "tamrel-2025-03-01 (2).xlsx");
  auto fourth = save(name);
  ASSERT_TRUE(fourth.ok());
  EXPECT_EQ(fourth.value(), (folder() / "tamrel-2025-03-01 (2).xlsx").string());
}

TEST_F(SaveDownload, TakenEntriesOfEveryKindAreSkippedAndLeftAlone) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // Existing files, a folder, a dangling symbolic link and a link to a file all count as taken.
  // Both bag.xlsx and bag (2).xlsx are links, so that save lands on (3).
  const Case cases[] = {
      {"rapor.2025.xlsx", "rapor.2025 (2).xlsx"},
      {"rapor", "rapor (2)"},
      {"rapor.", "rapor (2)."},
      {"klasor.xlsx", "klasor (2).xlsx"},  // a folder is taken
      {"bag.xlsx", "bag (3).xlsx"},        // a dangling link, and a link to a file, are taken
  };
  std::ofstream(folder() / "rapor.2025.xlsx") << "old";
  std::ofstream(folder() / "rapor") << "old";
  std::ofstream(folder() / "rapor.") << "old";
  fs::create_directory(folder() / "klasor.xlsx");
  fs::create_symlink(home_.path() / "missing", folder() / "bag.xlsx");
  std::ofstream(home_.path() / "target") << "target";
  fs::create_symlink(home_.path() / "target", folder() / "bag (2).xlsx");

  for (const auto& c : cases) {
    auto result = save(c.name, bytes_of("new"));
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
    EXPECT_EQ(result.value(), (folder() / c.expected).string()) << c.name;
    EXPECT_EQ(read_all(folder() / c.expected), "new");
  }
  // Taken entries keep their contents, and nothing is written through a link to its target.
  EXPECT_EQ(read_all(folder() / "rapor.2025.xlsx"), "old");
  EXPECT_EQ(read_all(folder() / "rapor"), "old");
  EXPECT_EQ(read_all(home_.path() / "target"), "target");
  EXPECT_FALSE(fs::exists(home_.path() / "missing"));  // the dangling link was not followed
}

TEST_F(SaveDownload, WritesTheBytesExactly) {
  Bytes all(256);
  // Every byte value from 0 to 255 appears once, showing the data is written without translation.
  for (int i = 0; i < 256; ++i) all[std::size_t(i)] = std::uint8_t(i);
  auto result = save("bytes.bin", all);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(read_all(folder() / "bytes.bin"), std::string(all.begin(), all.end()));

  // An empty payload still creates the file, with a size of zero.
  auto empty = save("empty.xlsx", {});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(fs::exists(folder() / "empty.xlsx"));
  EXPECT_EQ(fs::file_size(folder() / "empty.xlsx"), 0u);
}

TEST_F(SaveDownload, BadNamesAndUnknownFolderLeaveTheFolderUntouched) {
  std::ofstream(folder() / "keep.txt") << "keep";
  // "../x" counts as bad because of its slash. The NUL name is built with a length of 3 so the
  // byte is kept.
  const std::string names[] = {"", ".xlsx", "a/b.xlsx", "../x", "a\\b", std::string("a\0b", 3)};
  for (const auto& name : names) {
    auto result = save(name);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "bad_name");
  }
  EXPECT_EQ(entries(), std::set<std::string>{"keep.txt"});

  // An Environment with no home leaves no folder to find, and the save answers "unknown path".
  auto unknown = save_download_in(system_file_system(), Environment{}, "a.txt", {});  // no home, no settings
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "unknown path");
}

// A write that fails part way (here the file-size limit, as a full disk would) leaves
// nothing: no partial file under the export's name, no hidden one either.
TEST_F(SaveDownload, AFailedWriteLeavesNothingBehind) {
  std::ofstream(folder() / "keep.txt") << "keep";
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring the
  // signal makes the write fail with the error whose text is "File too large" instead.
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  rlimit small = limit;
  // Only the soft limit is lowered, to 4096 bytes, which is below the 64 KiB payload, so the write
  // fails part way through.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  auto result = save("tamrel-2025-03-01.xlsx", Bytes(64 * 1024, 7));
  // The limit and handler are restored before any assertion, because a failing ASSERT returns
  // early and would otherwise leave them set for later tests.
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &previous, nullptr);

  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "File too large");
  EXPECT_EQ(entries(), std::set<std::string>{"keep.txt"});
  // And the next save takes the name itself.
  auto again = save("tamrel-2025-03-01.xlsx");
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value(), (folder() / "tamrel-2025-03-01.xlsx").string());
  EXPECT_EQ(entries(), (std::set<std::string>{"keep.txt", "tamrel-2025-03-01.xlsx"}));
}

// A source that gives `pieces` pieces of 1000 bytes each, then fails with `error`
// (or ends, when error is empty).
ByteSource pieces_then(int pieces, std::string error) {
  // The lambda is mutable so pieces counts down across calls. Each call fills at most 1000 bytes
  // with the value 9, or fewer if room is smaller. Once the pieces are spent it returns the error,
  // or 0 to mark the end when error is empty.
  return [pieces, error = std::move(error)](std::uint8_t* buffer, std::size_t room) mutable -> Result<std::size_t> {
    if (pieces-- > 0) {
      std::size_t n = std::min<std::size_t>(room, 1000);
      std::fill_n(buffer, n, std::uint8_t{9});
      return n;
    }
    if (!error.empty()) return make_error(error);
    return std::size_t{0};
  };
}

// Bytes read from a source as they are written: a source cut part way (a body that
// broke off, or one above the limit) leaves nothing; saves of one name running at
// the same time all land, each under a name of its own.
TEST_F(SaveDownload, StreamedSavesLandWholeOrNotAtAllAndNeverShareAName) {
  std::ofstream(folder() / "keep.txt") << "keep";
  // 3000 pieces of 1000 bytes make 3,000,000 bytes before the error. The save returns that error
  // text unchanged and leaves only keep.txt.
  auto cut = save_download_from(system_file_system(), env(), "tamrel-2025-03-01.xlsx",
                                pieces_then(3000, "the message is 3000001 bytes; save_download takes at most 3000000"));
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error(), "the message is 3000001 bytes; save_download takes at most 3000000");
  EXPECT_EQ(entries(), std::set<std::string>{"keep.txt"});

  // A bad name is refused as bad_name with a streamed source too.
  auto bad = save_download_from(system_file_system(), env(), ".xlsx", pieces_then(1, ""));
  EXPECT_EQ(bad.error(), "bad_name");

  std::vector<std::thread> savers;
  // Each slot starts as a failure, so a thread that never stored its result fails the check below.
  std::vector<CommandResult> results(6, CommandResult::failure("not run"));
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Captures results by reference and i by value, so each thread writes only its own slot.
    savers.emplace_back([&, i] {
      results[i] = save_download_from(system_file_system(), env(), "tamrel-2025-03-01.xlsx", pieces_then(2000, ""));
    });
  }
  for (auto& saver : savers) saver.join();
  std::set<std::string> paths;
  for (const auto& result : results) {
    ASSERT_TRUE(result.ok()) << result.error();
    paths.insert(result.value().get<std::string>());
  }
  // Six distinct paths mean no two concurrent saves were given the same name.
  EXPECT_EQ(paths.size(), results.size());
  EXPECT_EQ(entries(), (std::set<std::string>{"keep.txt", "tamrel-2025-03-01.xlsx", "tamrel-2025-03-01 (2).xlsx",
                                              "tamrel-2025-03-01 (3).xlsx", "tamrel-2025-03-01 (4).xlsx",
                                              "tamrel-2025-03-01 (5).xlsx", "tamrel-2025-03-01 (6).xlsx"}));
  // Each file must hold 2000 pieces of 1000 bytes of 9, that is 2,000,000 bytes, so no save's
  // bytes mixed with another's.
  for (const auto& path : paths) EXPECT_EQ(read_all(path), std::string(2'000'000, '\x09')) << path;
}

// Sets the umask for one scope (the tests run on one thread).
class Umask {
 public:
  // umask returns the previous mask, which the destructor puts back. Copying is deleted so the
  // mask is restored exactly once.
  explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
  ~Umask() { ::umask(previous_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t previous_;
};

// Keeps only the permission bits, so modes compare as plain numbers.
fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

// A fresh account has no Downloads folder, and user-dirs.dirs may name one (and its
// parents) nobody has made: saving makes them as `mkdir -p` under the user's umask.
TEST(SaveDownloadFolder, MissingFoldersAreMadeWithTheUsersDefaultPermissions) {
  struct Case {
    mode_t umask;
    fs::perms folder;
    fs::perms parent;  // never without the owner's write and search
  };
  // The folder gets 0777 less the umask, and a parent made on the way also gets the owner's write
  // and search bits. With 0227, the folder is 0777 & ~0227 = 0550 and the parent is 0550 | 0300 =
  // 0750, so the child can still be made inside the parent.
  const Case cases[] = {
      {022, fs::perms(0755), fs::perms(0755)},
      {077, fs::perms(0700), fs::perms(0700)},
      {0227, fs::perms(0550), fs::perms(0750)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    testing::TempHome home;
    home.write_user_dirs("XDG_DOWNLOAD_DIR=\"$HOME/Belgeler/İndirilenler\"\n");
    Umask mask(c.umask);
    // make_folders answers an empty string on success and the system's error text otherwise.
    auto made = system_file_system().make_folders((home.path() / "Belgeler/İndirilenler").string());
    EXPECT_EQ(made, "");
    EXPECT_EQ(mode_of(home.path() / "Belgeler/İndirilenler"), c.folder);
    EXPECT_EQ(mode_of(home.path() / "Belgeler"), c.parent);
  }

  testing::TempHome home;
  home.write_user_dirs("XDG_DOWNLOAD_DIR=\"$HOME/Belgeler/İndirilenler\"\n");
  Umask mask(022);
  // A save into the configured but missing folder creates Belgeler/İndirilenler first.
  auto configured = save_download_in(system_file_system(), {home.path().string(), std::nullopt}, "a.xlsx", {1});
  ASSERT_TRUE(configured.ok()) << configured.error();
  EXPECT_EQ(configured.value(), (home.path() / "Belgeler/İndirilenler/a.xlsx").string());
  EXPECT_EQ(read_all(home.path() / "Belgeler/İndirilenler/a.xlsx"), "\x01");

  testing::TempHome bare;  // no user-dirs.dirs, no ~/Downloads
  // With no user-dirs.dirs, the save falls back to $HOME/Downloads. It creates that folder under
  // the umask of 022 still in force, hence 0755.
  auto fallback = save_download_in(system_file_system(), {bare.path().string(), std::nullopt}, "a.xlsx", {2});
  ASSERT_TRUE(fallback.ok()) << fallback.error();
  EXPECT_EQ(fallback.value(), (bare.path() / "Downloads/a.xlsx").string());
  EXPECT_EQ(mode_of(bare.path() / "Downloads"), fs::perms(0755));
  EXPECT_EQ(mode_of(bare.path()), fs::perms(0700)) << "an existing folder is left as it was";
}

TEST(SaveDownloadFolder, AFolderThatCannotBeMadeGivesTheSystemError) {
  testing::TempHome home;
  std::ofstream(home.path() / "dosya") << "a file, not a folder";
  const std::pair<std::string, std::string> cases[] = {
      {"$HOME/dosya", "Not a directory"},
      {"$HOME/dosya/İndirilenler", "Not a directory"},
  };
  for (const auto& [configured, error] : cases) {
    SCOPED_TRACE(configured);
    // The same home is reused, and rewriting user-dirs.dirs switches to the next case.
    home.write_user_dirs("XDG_DOWNLOAD_DIR=\"" + configured + "\"\n");
    auto result = save_download_in(system_file_system(), {home.path().string(), std::nullopt}, "a.txt", {});
    ASSERT_FALSE(result.ok());
    // Whether the configured path is the file itself or lies under it, the answer is the system's
    // "Not a directory" text.
    EXPECT_EQ(result.error(), error);
  }
  // The file in the way is neither replaced nor changed.
  EXPECT_EQ(read_all(home.path() / "dosya"), "a file, not a folder");
}

TEST(SaveDownloadPath, InvalidUtf8InThePathIsReplaced) {
  testing::TempHome home;
  const std::string odd = "dl-\xFF\xFE";
  fs::create_directory(home.path() / odd);
  home.write_user_dirs("XDG_DOWNLOAD_DIR=\"$HOME/" + odd + "\"\n");
  auto result = save_download_in(system_file_system(), {home.path().string(), std::nullopt}, "a.txt", {});
  ASSERT_TRUE(result.ok()) << result.error();
  // In the returned path, each byte that is not valid UTF-8 is replaced with U+FFFD (bytes EF BF
  // BD), so the two odd bytes become two replacement characters. The file itself is written under
  // the real bytes, as the next check shows.
  EXPECT_EQ(result.value(), home.path().string() + "/dl-\xEF\xBF\xBD\xEF\xBF\xBD/a.txt");
  EXPECT_TRUE(fs::exists(home.path() / odd / "a.txt"));
}

// A file system whose looks and creations are scripted, for races and failures.
class ScriptedFileSystem final : public FileSystem {
 public:
  // Every name looks free, so only place decides whether a name is taken.
  bool exists(const std::string&) override { return false; }
  // Records each folder asked for and answers folder_error, where empty means success.
  std::string make_folders(const std::string& path) override {
    made.push_back(path);
    return folder_error;
  }
  std::optional<std::string> read_file(const std::string&) override { return std::nullopt; }
  // Fails with write_error when it is set; otherwise the staged file is ".hidden" in the target
  // folder.
  Staged write_hidden(const std::string& folder, const ByteSource&) override {
    if (!write_error.empty()) return make_error(write_error);
    return folder + "/.hidden";
  }
  // Checks that the file being placed is the one write_hidden staged. It then answers taken for
  // the first taken_before_create attempts and outcome after that.
  Created place(const std::string& staged, const std::string& path) override {
    EXPECT_EQ(staged, "/home/u/Downloads/.hidden");
    attempts.push_back(path);
    if (attempts.size() <= taken_before_create) return Placed::taken;
    return outcome;
  }
  // Records removals instead of deleting anything.
  void remove(const std::string& path) override { removed.push_back(path); }

  // The number of place attempts answered taken before outcome applies.
  std::size_t taken_before_create = 0;
  std::string folder_error;
  std::string write_error;
  Created outcome = Placed::created;
  std::vector<std::string> attempts;
  std::vector<std::string> removed;
  std::vector<std::string> made;
};

TEST(SaveDownloadRaces, NameTakenAfterTheLookMovesToTheNextNumber) {
  ScriptedFileSystem files;
  files.taken_before_create = 2;
  // read_file finds nothing, so the folder is the fallback /home/u/Downloads. Two taken answers
  // move the save on to a (3).
  auto result = save_download_in(files, {"/home/u", std::nullopt}, "a.xlsx", {});
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), "/home/u/Downloads/a (3).xlsx");
  EXPECT_EQ(files.attempts, (std::vector<std::string>{"/home/u/Downloads/a.xlsx", "/home/u/Downloads/a (2).xlsx",
                                                      "/home/u/Downloads/a (3).xlsx"}));
}

TEST(SaveDownloadRaces, FailuresAnswerTheSystemTextAndLeaveNothing) {
  ScriptedFileSystem placing;
  // A place error other than taken ends the save after one attempt. The save returns the system
  // text and removes the staged file.
  placing.outcome = make_error("Permission denied");
  auto result = save_download_in(placing, {"/home/u", std::nullopt}, "a.xlsx", {1, 2});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Permission denied");
  EXPECT_EQ(placing.attempts.size(), 1u);
  EXPECT_EQ(placing.removed, std::vector<std::string>{"/home/u/Downloads/.hidden"});

  ScriptedFileSystem writing;
  writing.write_error = "No space left on device";
  // When the staging write fails, place is never tried.
  auto unwritten = save_download_in(writing, {"/home/u", std::nullopt}, "a.xlsx", {1, 2});
  ASSERT_FALSE(unwritten.ok());
  EXPECT_EQ(unwritten.error(), "No space left on device");
  EXPECT_TRUE(writing.attempts.empty());

  ScriptedFileSystem making;
  making.folder_error = "Permission denied";
  // A folder that cannot be made stops the save before any write or place.
  auto unmade = save_download_in(making, {"/home/u", std::nullopt}, "a.xlsx", {1, 2});
  ASSERT_FALSE(unmade.ok());
  EXPECT_EQ(unmade.error(), "Permission denied");
  EXPECT_EQ(making.made, std::vector<std::string>{"/home/u/Downloads"});
  EXPECT_TRUE(making.attempts.empty());
}

TEST(DownloadsFileSystem, AToolStartedWhileAFileIsReadInheritsNothing) {
  testing::TempHome home;
  std::optional<std::string> got;
  // The helper reads the text through the given path, named as a FIFO, while read_file runs. seen
  // lists what a tool started during the read inherited and must be empty, and the read must still
  // return the text whole.
  auto seen = test_support::descriptors_while_reading(
      home.path() / "user-dirs.fifo", "XDG_DOWNLOAD_DIR=x\n",
      [&](const std::string& path) { got = system_file_system().read_file(path); });
  EXPECT_EQ(seen, std::vector<std::string>{});
  EXPECT_EQ(got, "XDG_DOWNLOAD_DIR=x\n");
}

}  // namespace
}  // namespace tamrel::downloads
