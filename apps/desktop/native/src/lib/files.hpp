#pragma once
// Whole-file reads through a close-on-exec descriptor, so that a tool another
// thread starts meanwhile never inherits it (std::ifstream's is inheritable).

#include <optional>
#include <string>

namespace tamrel {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> read_file(const std::string& path);

}  // namespace tamrel
