/*
 * Works out the Downloads folder from the environment and a user-dirs.dirs text.
 * Environment::current reads HOME, falling back to the password database, and reads
 * XDG_CONFIG_HOME. find_downloads_folder reads user-dirs.dirs through the FileSystem and parses it
 * with parse_download_dir, which applies parse_line to each line. When that gives nothing, it
 * falls back to home + "/Downloads". Nothing here checks for the folder or creates it.
 */
#include "downloads/downloads_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tamrel::downloads {

namespace {

std::optional<std::string> non_empty_env(const char* name) {
  // The program changes its environment only at start-up, before any other thread runs.
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
  // A variable that is set but empty counts as unset, so HOME="" falls back to the password
  // database.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> home_from_password_database() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when it gives no size, hence the fixed fallback.
  std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r reports an unknown user as a null result with a zero return, so both the return and
  // the result are checked.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  if (found->pw_dir == nullptr || *found->pw_dir == '\0') return std::nullopt;
  return std::string(found->pw_dir);
}

void skip_blanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

bool consume(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// One line's folder, or nothing when the line is not a usable XDG_DOWNLOAD_DIR entry.
std::optional<std::string> parse_line(std::string_view line, const std::optional<std::string>& home) {
  skip_blanks(line);
  if (!consume(line, "XDG_DOWNLOAD_DIR")) return std::nullopt;
  skip_blanks(line);
  if (!consume(line, "=")) return std::nullopt;
  skip_blanks(line);
  if (!consume(line, "\"")) return std::nullopt;

  std::string path;
  if (consume(line, "$HOME")) {
    // "$HOME" must be followed by "/" or the closing quote: "$HOMEDIR/x" is refused, not read as
    // home + "DIR/x".
    if (!home || (!line.empty() && line.front() != '/' && line.front() != '"')) return std::nullopt;
    path = without_trailing_slashes(*home);
    if (path == "/") path.clear();  // "$HOME/x" with home "/" is "/x"
  } else if (line.empty() || line.front() != '/') {
    return std::nullopt;  // relative paths are not allowed by the format
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Text after the closing quote, such as a "\r", is ignored. "$HOME" alone with home "/" leaves
    // path empty and gives "/".
    if (c == '"') return path.empty() ? "/" : without_trailing_slashes(std::move(path));
    // A backslash takes the next character literally, so "\"" puts a quote in the path; a
    // backslash at the very end is kept as itself.
    if (c == '\\' && i + 1 < line.size()) c = line[++i];
    if (c == '\0') return std::nullopt;  // the system would read the path only up to here
    path.push_back(c);
  }
  return std::nullopt;  // no closing quote
}

}  // namespace

Environment Environment::current() {
  Environment env;
  env.home = non_empty_env("HOME");
  if (!env.home) env.home = home_from_password_database();
  env.xdg_config_home = non_empty_env("XDG_CONFIG_HOME");
  return env;
}

std::optional<std::string> parse_download_dir(std::string_view user_dirs, const std::optional<std::string>& home) {
  std::optional<std::string> folder;
  while (!user_dirs.empty()) {
    auto end = user_dirs.find('\n');
    std::string_view line = user_dirs.substr(0, end);
    user_dirs.remove_prefix(end == std::string_view::npos ? user_dirs.size() : end + 1);
    if (auto parsed = parse_line(line, home)) folder = std::move(parsed);  // the last entry wins
  }
  return folder;
}

std::optional<std::string> find_downloads_folder(FileSystem& fs, const Environment& env) {
  std::optional<std::string> config_home;
  // A relative XDG_CONFIG_HOME is ignored, and home + "/.config" is used instead.
  if (env.xdg_config_home && !env.xdg_config_home->empty() && env.xdg_config_home->front() == '/') {
    config_home = env.xdg_config_home;
  } else if (env.home) {
    config_home = *env.home + "/.config";
  }
  if (config_home) {
    if (auto text = fs.read_file(*config_home + "/user-dirs.dirs")) {
      // A missing file, or one with no valid entry, falls through to the default folder.
      if (auto folder = parse_download_dir(*text, env.home)) return folder;
    }
  }
  if (!env.home) return std::nullopt;
  std::string home = without_trailing_slashes(*env.home);
  // Home "/" gives "/Downloads", not "//Downloads".
  return (home == "/" ? "" : home) + "/Downloads";
}

}  // namespace tamrel::downloads
