#pragma once
// Semantic versions ("1.2.3", "1.2.3-beta.2", "1.2.3+build"), compared by
// precedence: a pre-release ranks below its release, build metadata is ignored.

#include "lib/result.hpp"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::updater {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers; empty for a release
};

// A leading "v" is tolerated ("v0.1.3"); anything else off the grammar is an error.
Result<Version> parse_version(std::string_view text);

std::strong_ordering compare_versions(const Version& a, const Version& b);

}  // namespace tamrel::updater
