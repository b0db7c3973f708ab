/*
 * Tests is_bad_name, which refuses empty names, extension-only names, dot entries and names
 * holding a slash, backslash or NUL, and numbered_variant, which puts " (n)" before a name's last
 * dot.
 */
#include "downloads/file_names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tamrel::downloads {
namespace {

TEST(FileNames, RefusedNames) {
  // The NUL cases are built with an explicit length, since a plain literal would end at the NUL
  // and test a different name.
  const std::string refused[] = {
      "",
      ".xlsx",
      ".",
      "..",
      "a/b.xlsx",
      "/abs",
      "dir/",
      "a\\b.xlsx",
      "\\",
      std::string("a\0b.xlsx", 8),
      std::string(1, '\0'),
  };
  for (const auto& name : refused) EXPECT_TRUE(is_bad_name(name)) << "name of size " << name.size();

  // Dots inside a name and at its end are allowed, even doubled as in "x..y", as are spaces and
  // non-ASCII letters.
  const std::string accepted[] = {
      "tamrel-2025-03-01.xlsx", "rapor", "rapor.", "a.b.c", "a .xlsx", "ğüşiöç.txt", "x..y"};
  for (const auto& name : accepted) EXPECT_FALSE(is_bad_name(name)) << name;
}

TEST(FileNames, NumberedVariants) {
  struct Case {
    const char* name;
    unsigned long n;
    const char* variant;
  };
  // The split is at the last dot, so "a..b" with 12 keeps "a." as the stem and becomes "a.
  // (12).b". A name without a dot gets the number at its end.
  const Case cases[] = {
      {"tamrel-2025-03-01.xlsx", 2, "tamrel-2025-03-01 (2).xlsx"},
      {"tamrel-2025-03-01.xlsx", 3, "tamrel-2025-03-01 (3).xlsx"},
      {"rapor.2025.xlsx", 2, "rapor.2025 (2).xlsx"},  // split at the last dot
      {"rapor", 2, "rapor (2)"},                      // no dot: no extension
      {"rapor.", 2, "rapor (2)."},                    // a trailing dot stays at the end
      {"a..b", 12, "a. (12).b"},
      {"x.tar.gz", 10, "x.tar (10).gz"},
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_variant(c.name, c.n), c.variant) << c.name;
}

}  // namespace
}  // namespace tamrel::downloads
