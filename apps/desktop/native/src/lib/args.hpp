#pragma once
// Reading a command's named arguments from the page's JSON object, with the
// bridge's error texts: "invalid args `KEY` for command `NAME`: REASON".

#include "lib/result.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::args {

// How a JSON value is described in a type-mismatch reason, e.g. "integer `5`".
std::string describe(const nlohmann::json& value);
// "invalid type: integer `5`, expected a string"
std::string invalid_type(const nlohmann::json& value, std::string_view expected);

std::string error_text(std::string_view command, std::string_view key, std::string_view reason);
std::string missing_key_reason(std::string_view command, std::string_view key);

// The value under key, or the missing-key argument error.
Result<const nlohmann::json*> lookup(const nlohmann::json& args, std::string_view command, std::string_view key);

Result<std::string> read_text(const nlohmann::json& args, std::string_view command, std::string_view key);
// Absent and null both read as no value.
Result<std::optional<std::string>> read_optional_text(const nlohmann::json& args, std::string_view command,
                                                      std::string_view key);
// Bytes: a base64 text (padded, the standard alphabet), or an array of integers 0..255.
Result<std::vector<std::uint8_t>> read_bytes(const nlohmann::json& args, std::string_view command,
                                             std::string_view key);

}  // namespace tamrel::args
