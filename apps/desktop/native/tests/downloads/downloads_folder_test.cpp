/*
 * Tests how the Downloads folder is found. parse_download_dir takes user-dirs.dirs text and an
 * optional home, and yields the folder named by the last valid XDG_DOWNLOAD_DIR line.
 * find_downloads_folder takes a FileSystem and an Environment of home and config home. It reads
 * user-dirs.dirs from an absolute config home or else from $HOME/.config, and falls back to
 * $HOME/Downloads. Finding the folder creates nothing, and with no home there is no answer.
 */
#include "downloads/downloads_folder.hpp"

#include "temp_home.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tamrel::downloads {
namespace {

namespace fs = std::filesystem;
using testing::TempHome;

TEST(UserDirsFile, ParsesTheDownloadEntry) {
  const std::optional<std::string> home = "/home/ayse";
  struct Case {
    const char* text;
    std::optional<std::string> folder;
  };
  // The value must be double-quoted and must be either absolute or start with $HOME followed by
  // "/" or the end of the value, so "$HOMEX" is refused. Backslash-escaped quotes are unescaped,
  // and a trailing slash is dropped except for "/" itself. Spaces around the key and "=" are
  // allowed, as is a trailing # comment. Lines with another key, a leading #, or a value that
  // breaks these rules are skipped without undoing an earlier good entry, and among good entries
  // the last one wins.
  const Case cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/ayse/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"", "/home/ayse/İndirilenler"},
      {"  XDG_DOWNLOAD_DIR = \"/data/indir/\"  # note\n", "/data/indir"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/home/ayse"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/ayse"},
      {"XDG_DOWNLOAD_DIR=\"/\"\n", "/"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"\n", "/home/ayse/My \"Files\""},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_MUSIC_DIR=\"$HOME/m\"\n",
       "/home/ayse/dl"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "/home/ayse/b"},   // the last one wins
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"relative\"\n", "/home/ayse/a"},  // bad lines skipped
      {"# XDG_DOWNLOAD_DIR=\"$HOME/x\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"Downloads\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=$HOME/Downloads\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOMEX/Downloads\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIRS=\"/x\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_download_dir(c.text, home), c.folder) << c.text;

  // A NUL byte would cut the path short where the system takes it: such a line is no entry.
  using namespace std::string_view_literals;
  // The sv suffix keeps the NUL and the bytes after it in the view; a plain literal would stop at
  // the NUL.
  EXPECT_EQ(parse_download_dir("XDG_DOWNLOAD_DIR=\"/srv/a\0/b\"\n"sv, home), std::nullopt);
  // The second line carries an escaped NUL and is skipped, so the first line's folder stands.
  EXPECT_EQ(parse_download_dir("XDG_DOWNLOAD_DIR=\"$HOME/ok\"\nXDG_DOWNLOAD_DIR=\"$HOME/\\\0\"\n"sv, home),
            "/home/ayse/ok");

  // Without a home, a $HOME entry has nothing to expand and is refused, while an absolute entry
  // still counts.
  EXPECT_EQ(parse_download_dir("XDG_DOWNLOAD_DIR=\"$HOME/x\"", std::nullopt), std::nullopt);
  EXPECT_EQ(parse_download_dir("XDG_DOWNLOAD_DIR=\"/abs\"", std::nullopt), "/abs");
}

TEST(DownloadsFolder, ConfiguredFolderUnderDefaultConfigHome) {
  TempHome home;
  home.write_user_dirs("XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n");
  // Environment holds the home and XDG_CONFIG_HOME; leaving the second empty makes the search use
  // $HOME/.config.
  Environment env{home.path().string(), std::nullopt};
  EXPECT_EQ(find_downloads_folder(system_file_system(), env), (home.path() / "İndirilenler").string());
}

TEST(DownloadsFolder, ConfiguredFolderUnderXdgConfigHome) {
  TempHome home;
  home.write_user_dirs("XDG_DOWNLOAD_DIR=\"$HOME/wrong\"\n");
  // The file in the given config home wins over the one in $HOME/.config, so "$HOME/wrong" is not
  // taken.
  home.write_user_dirs("XDG_DOWNLOAD_DIR=\"/srv/exports\"\n", home.path() / "cfg");
  Environment env{home.path().string(), (home.path() / "cfg").string()};
  EXPECT_EQ(find_downloads_folder(system_file_system(), env), "/srv/exports");

  // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
  Environment relative{home.path().string(), "cfg"};
  // With a relative value, the search falls back to $HOME/.config and its "$HOME/wrong" entry.
  EXPECT_EQ(find_downloads_folder(system_file_system(), relative), (home.path() / "wrong").string());
}

TEST(DownloadsFolder, FallsBackToDownloadsInTheHomeWhetherOrNotItIsThere) {
  TempHome home;
  Environment env{home.path().string(), std::nullopt};
  const std::string downloads = (home.path() / "Downloads").string();
  // With no user-dirs.dirs at all, the answer is $HOME/Downloads even though that folder does not
  // exist.
  EXPECT_EQ(find_downloads_folder(system_file_system(), env), downloads);
  EXPECT_FALSE(fs::exists(downloads)) << "finding the folder makes nothing";

  home.write_user_dirs("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");  // no download entry
  EXPECT_EQ(find_downloads_folder(system_file_system(), env), downloads);

  fs::create_directory(downloads);
  EXPECT_EQ(find_downloads_folder(system_file_system(), env), downloads);

  // A home of "/" gives "/Downloads", without a doubled slash.
  EXPECT_EQ(find_downloads_folder(system_file_system(), Environment{"/", std::nullopt}), "/Downloads");
  // A default Environment has no home, so no fallback can be built and the answer is nullopt.
  EXPECT_EQ(find_downloads_folder(system_file_system(), Environment{}), std::nullopt);
}

}  // namespace
}  // namespace tamrel::downloads
