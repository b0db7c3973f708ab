/*
 * Parses semantic version text into a Version and orders two versions by precedence. parse_version
 * strips one optional leading 'v', checks and then drops build metadata after the first '+',
 * splits the pre-release identifiers after the first '-', and requires exactly three numeric core
 * parts. compare_versions compares major, minor and patch as numbers, then hands ties to
 * compare_pre_release. The helpers in the anonymous namespace hold the character and number rules
 * both paths share.
 */
#include "updater/version.hpp"

#include <algorithm>
#include <charconv>

namespace tamrel::updater {
namespace {

// An empty part is never all digits, so an empty identifier can't pass as numeric.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// A numeric part: digits, no leading zero, fits 64 bits.
bool parse_number(std::string_view s, std::uint64_t& out) {
  // "0" passes but "01" does not; a value above 2^64-1 such as "18446744073709551616" makes
  // from_chars report out of range, so it is rejected.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && end == s.data() + s.size();
}

// Always returns at least one part and keeps empty ones: "1..2" gives "1", "", "2" and "" gives
// one empty part, which the digit and identifier checks then reject.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Identifiers of a pre-release: numeric ones rank below alphanumeric ones and
// compare as numbers; a shorter list ranks below a longer one with the same start.
std::strong_ordering compare_pre_release(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // For 1.0.0 against 1.0.0-rc.1, a is empty, so a ranks greater.
  if (a.empty() || b.empty()) {  // a release ranks above any of its pre-releases
    if (a.empty() && b.empty()) return std::strong_ordering::equal;
    return a.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    bool a_num = all_digits(a[i]);
    bool b_num = all_digits(b[i]);
    std::strong_ordering order = std::strong_ordering::equal;
    if (a_num && b_num) {
      // "10" against "9": length 2 beats 1, so greater; equal lengths compare character by
      // character, which matches numeric order for digit strings.
      order = a[i].size() <=> b[i].size();  // no leading zeros, so longer means larger
      if (std::is_eq(order)) order = a[i] <=> b[i];
    } else if (a_num != b_num) {
      order = a_num ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      order = a[i] <=> b[i];
    }
    if (std::is_neq(order)) return order;
  }
  // "alpha" against "alpha.1": the shared start is equal, so the shorter list ranks lower.
  return a.size() <=> b.size();
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  const auto bad = [&] { return make_error("invalid version: \"" + std::string(text) + "\""); };
  std::string_view s = text;
  if (!s.empty() && s[0] == 'v') s.remove_prefix(1);
  // Metadata is validated and then discarded, so "1.2.3+b7" and "1.2.3" compare equal.
  if (auto plus = s.find('+'); plus != std::string_view::npos) {
    for (auto part : split(s.substr(plus + 1), '.'))
      if (!identifier_chars(part)) return bad();
    s = s.substr(0, plus);
  }
  Version v;
  // The '-' is searched only after metadata is cut off, so a dash inside metadata never starts a
  // pre-release; "1.2.3-rc-1" yields the single identifier "rc-1".
  if (auto dash = s.find('-'); dash != std::string_view::npos) {
    for (auto part : split(s.substr(dash + 1), '.')) {
      // A numeric identifier such as "01" is rejected, while an alphanumeric one such as "0a" is
      // allowed.
      if (!identifier_chars(part) || (all_digits(part) && part.size() > 1 && part[0] == '0')) return bad();
      v.pre_release.emplace_back(part);
    }
    s = s.substr(0, dash);
  }
  auto core = split(s, '.');
  if (core.size() != 3 || !parse_number(core[0], v.major) || !parse_number(core[1], v.minor) ||
      !parse_number(core[2], v.patch))
    return bad();
  return v;
}

std::strong_ordering compare_versions(const Version& a, const Version& b) {
  if (auto order = a.major <=> b.major; std::is_neq(order)) return order;
  if (auto order = a.minor <=> b.minor; std::is_neq(order)) return order;
  if (auto order = a.patch <=> b.patch; std::is_neq(order)) return order;
  return compare_pre_release(a.pre_release, b.pre_release);
}

}  // namespace tamrel::updater
