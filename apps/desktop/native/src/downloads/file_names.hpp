#pragma once
// Rules for the names of saved files: which proposed names are refused, and the
// numbered variants tried when a name is taken ("rapor.xlsx" -> "rapor (2).xlsx").

#include <string>
#include <string_view>

namespace tamrel::downloads {

// Empty, beginning with ".", or holding "/", a backslash or NUL (where the file
// system would cut the name short).
bool is_bad_name(std::string_view name);

// The stem (before the last ".") + " (n)" + the extension (the last "." onwards).
std::string numbered_variant(std::string_view name, unsigned long n);

}  // namespace tamrel::downloads
