/*
 * Reads a command's named arguments from the page's JSON object and words every refusal the same
 * way. lookup finds a key or gives the missing-key error, and read_text, read_optional_text and
 * read_bytes check the value's type on top of it. describe and invalid_type build the reason, and
 * error_text wraps it in the common prefix.
 */
#include "lib/args.hpp"

#include "lib/base64.hpp"

namespace tamrel::args {

std::string describe(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::string:
      // dump adds the quotes and escapes. The replace handler substitutes invalid UTF-8 rather
      // than throwing, so describing a bad string cannot itself fail.
      return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string error_text(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  // For command `open`, key `path` and reason R this gives "invalid args `path` for command
  // `open`: R".
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
  std::string text = "command ";
  text.append(command).append(" missing required key ").append(key);
  return text;
}

Result<const nlohmann::json*> lookup(const nlohmann::json& args, std::string_view command, std::string_view key) {
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end()) return &*it;
  }
  // A missing key and args that are not an object both end here, and the reason repeats the
  // command: "…: command open missing required key path".
  return make_error(error_text(command, key, missing_key_reason(command, key)));
}

Result<std::string> read_text(const nlohmann::json& args, std::string_view command, std::string_view key) {
  auto found = lookup(args, command, key);
  if (!found) return make_error(found.error());
  const nlohmann::json& value = *found.value();
  if (!value.is_string()) return make_error(error_text(command, key, invalid_type(value, "a string")));
  return value.get<std::string>();
}

Result<std::optional<std::string>> read_optional_text(const nlohmann::json& args, std::string_view command,
                                                      std::string_view key) {
  // Unlike lookup, args that are not an object read as no value rather than as an error.
  if (!args.is_object()) return std::optional<std::string>{};
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return make_error(error_text(command, key, invalid_type(*it, "a string")));
  return std::optional<std::string>{it->get<std::string>()};
}

Result<std::vector<std::uint8_t>> read_bytes(const nlohmann::json& args, std::string_view command,
                                             std::string_view key) {
  auto found = lookup(args, command, key);
  if (!found) return make_error(found.error());
  const nlohmann::json& value = *found.value();
  if (value.is_string()) {
    // Files travel as base64 text; the text is not repeated in the error (it may be megabytes).
    auto decoded = base64::decode(value.get_ref<const std::string&>());
    if (!decoded) return make_error(error_text(command, key, "invalid value: a string that is not base64"));
    return std::move(*decoded);
  }
  // Apart from base64 text, only an array is accepted; an empty array yields no bytes.
  if (!value.is_array()) return make_error(error_text(command, key, invalid_type(value, "a sequence")));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const auto& item : value) {
    if (item.is_number_unsigned() || item.is_number_integer()) {
      // Negative integers are refused with the value as written, e.g. "invalid value: integer
      // `-1`, expected u8".
      if (item.is_number_integer() && item.get<std::int64_t>() < 0) {
        return make_error(error_text(command, key, "invalid value: " + describe(item) + ", expected u8"));
      }
      auto n = item.get<std::uint64_t>();
      // A value above 255, such as 256, is refused the same way, while a non-integer such as 1.5
      // fails as "invalid type: floating point `1.5`, expected u8".
      if (n > 255) return make_error(error_text(command, key, "invalid value: " + describe(item) + ", expected u8"));
      bytes.push_back(static_cast<std::uint8_t>(n));
    } else {
      return make_error(error_text(command, key, invalid_type(item, "u8")));
    }
  }
  return bytes;
}

}  // namespace tamrel::args
