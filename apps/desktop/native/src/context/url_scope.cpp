/*
 * Turns a URL into one canonical text and matches texts against glob patterns. normalise_url
 * refuses forbidden bytes anywhere, then splits off the scheme. It either escape-normalises an
 * opaque remainder, or it splits the authority into host and port and the tail into path and
 * query-plus-fragment, handing each to its own helper. Every helper answers nothing on bad input,
 * and normalise_url stops at the first such answer. glob_match only compares characters, so a URL
 * must be normalised before it is matched.
 */
#include "context/url_scope.hpp"

#include <vector>

namespace tamrel::context {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  c = to_lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool is_unreserved(char c) { return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// Space, control bytes, DEL and backslash; bytes of 0x80 and above pass here and are refused later
// only inside the authority.
bool forbidden_anywhere(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F || c == '\\';
}

std::optional<std::string> parse_scheme(std::string_view url) {
  auto colon = url.find(':');
  // The scheme must be non-empty and start with a letter, so a text with no colon at all is
  // refused.
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return std::nullopt;
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme += to_lower(c);
  }
  return scheme;
}

// Decodes escapes of unreserved characters and upper-cases the others.
std::optional<std::string> normalise_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two more characters: with "%4" at the end, i + 2 equals the size and the
    // text is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hex_value(text[i + 1]);
    int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example, "%7e" gives "~", which is unreserved and kept bare, while "%2f" stays escaped
    // as "%2F", so it cannot add a path segment.
    char decoded = static_cast<char>(high * 16 + low);
    if (is_unreserved(decoded)) {
      out += decoded;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[high];
      out += kHex[low];
    }
    i += 2;
  }
  return out;
}

// Resolves "." and ".." segments of an absolute path ("/a/./b/../c" → "/a/c").
std::string remove_dot_segments(std::string_view path) {
  std::vector<std::string_view> kept;
  // A trailing slash leaves a final empty segment, which is kept as an empty entry and reproduces
  // the slash on output: "/a/" gives "/a/".
  std::size_t start = 1;  // path begins with "/"
  bool ends_as_folder = false;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    auto segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    bool last = slash == std::string_view::npos;
    // A "." or ".." in last place makes the result end in "/": "/a/b/.." gives "/a/", and "/."
    // gives "/".
    if (segment == ".") {
      ends_as_folder = last;
    } else if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      ends_as_folder = last;
    } else {
      kept.push_back(segment);
      ends_as_folder = false;
    }
    if (last) break;
    start = slash + 1;
  }
  std::string out;
  for (auto segment : kept) {
    out += '/';
    out += segment;
  }
  if (ends_as_folder || out.empty()) out += '/';
  return out;
}

std::optional<std::string> normalise_host(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.back() == '.') return std::nullopt;
  std::string out;
  char previous = '\0';
  for (char c : host) {
    if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '.') return std::nullopt;
    if (c == '.' && previous == '.') return std::nullopt;
    out += to_lower(c);
    previous = c;
  }
  return out;
}

std::optional<std::string> normalise_port(std::string_view port, std::string_view scheme) {
  if (port.empty()) return std::string();
  unsigned long value = 0;
  for (char c : port) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    // Checked after every digit, so the value never grows past 65535; leading zeros are dropped,
    // so "0080" on http gives no port.
    if (value > 65535) return std::nullopt;
  }
  if ((scheme == "https" && value == 443) || (scheme == "http" && value == 80)) return std::string();
  // Appended rather than ":" + text: GCC 12 at -O3 misreads that concatenation
  // (a -Wrestrict report from inside the standard library).
  std::string with_colon = ":";
  with_colon += std::to_string(value);
  return with_colon;
}

}  // namespace

std::optional<std::string> normalise_url(std::string_view url) {
  for (char c : url) {
    if (forbidden_anywhere(c)) return std::nullopt;
  }
  auto scheme = parse_scheme(url);
  if (!scheme) return std::nullopt;
  auto rest = url.substr(scheme->size() + 1);
  // Without "//", only escapes are normalised and no host or path rules apply: "MAILTO:a%40b"
  // becomes "mailto:a%40b".
  if (!rest.starts_with("//")) {
    auto opaque = normalise_escapes(rest);
    if (!opaque) return std::nullopt;
    return *scheme + ":" + *opaque;
  }
  rest.remove_prefix(2);
  auto authority_end = rest.find_first_of("/?#");
  auto authority = rest.substr(0, authority_end);
  auto tail = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  for (char c : authority) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  }
  // The first colon splits host from port; a second colon lands in the port text and fails its
  // digit check.
  auto colon = authority.find(':');
  auto host = normalise_host(authority.substr(0, colon));
  auto port =
      normalise_port(colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1), *scheme);
  if (!host || !port) return std::nullopt;

  auto query_start = tail.find_first_of("?#");
  auto path = tail.substr(0, query_start);
  auto after_path = query_start == std::string_view::npos ? std::string_view() : tail.substr(query_start);
  auto decoded_path = normalise_escapes(path.empty() ? std::string_view("/") : path);
  auto decoded_after = normalise_escapes(after_path);
  if (!decoded_path || !decoded_after) return std::nullopt;
  return *scheme + "://" + *host + *port + remove_dot_segments(*decoded_path) + *decoded_after;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matcher with one back-tracking point: linear in practice, never recursive.
  std::size_t p = 0, t = 0;
  // star holds the last "*" seen, and resume is the text position up to which that star currently
  // swallows. On a mismatch, the star takes one more character and matching restarts after it. For
  // example, "a*c" on "abbc": the star first takes nothing, then "b", then "bb", and then "c"
  // matches.
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match the empty rest; any other pattern left over means the text ended too
  // soon.
  return p == pattern.size();
}

}  // namespace tamrel::context
