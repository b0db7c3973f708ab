/*
 * Checks proposed file names and builds the numbered variants of a taken name.
 */
#include "downloads/file_names.hpp"

namespace tamrel::downloads {

bool is_bad_name(std::string_view name) {
  return name.empty() || name.front() == '.' ||
         name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
}

std::string numbered_variant(std::string_view name, unsigned long n) {
  // Only the last dot splits: "a.tar.gz" with 2 gives "a.tar (2).gz", and a name without a dot
  // gives "a (2)".
  auto dot = name.rfind('.');
  std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  std::string variant(stem);
  variant.append(" (").append(std::to_string(n)).append(")").append(extension);
  return variant;
}

}  // namespace tamrel::downloads
