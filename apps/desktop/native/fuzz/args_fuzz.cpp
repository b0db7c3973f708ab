// The bridge's argument reader and the PrintTarget reader on any JSON document the
// page could send as a command's arguments.

#include "fuzz_support.hpp"
#include "lib/args.hpp"
#include "lib/json_text.hpp"
#include "printer/printer.hpp"

#include <array>

using namespace tamrel;

namespace {

// Each document is read under every one of these keys, including the empty key.
constexpr std::array<std::string_view, 6> kKeys = {"key", "value", "data", "target", "session", ""};

void read_every_way(const nlohmann::json& args, std::string_view key) {
  // found repeats the lookup independently of the readers, and stays null when the document is not
  // an object.
  const nlohmann::json* found = nullptr;
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end()) found = &*it;
  }

  auto text = args::read_text(args, "fuzz", key);
  // read_text must succeed exactly when the key is present and holds a string.
  fuzz::require(text.ok() == (found != nullptr && found->is_string()), "read_text accepts exactly strings");
  if (text) fuzz::require(text.value() == found->get<std::string>(), "read_text keeps the text as sent");

  auto optional = args::read_optional_text(args, "fuzz", key);
  if (optional && optional.value()) fuzz::require(found && found->is_string(), "an optional text is a string");

  auto bytes = args::read_bytes(args, "fuzz", key);
  // A string is read as base64, so 8 characters may decode to at most 6 bytes.
  if (bytes && found && found->is_string()) {
    fuzz::require(found->get_ref<const std::string&>().size() / 4 * 3 >= bytes.value().size(),
                  "base64 decodes to at most three bytes per four characters");
  } else if (bytes) {
    // Bytes accepted from anything other than a string must come from an array with one byte per
    // element.
    fuzz::require(found && found->is_array() && found->size() == bytes.value().size(),
                  "read_bytes keeps one byte per element");
  }
  if (found) (void)args::describe(*found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto doc = json_text::parse(fuzz::as_text(data, size));
  // Inputs that do not parse as JSON are skipped.
  if (!doc) return 0;
  const auto& args = doc.value();
  for (auto key : kKeys) read_every_way(args, key);

  auto check_target = [](const nlohmann::json& value) {
    auto target = printer::read_print_target(value);
    if (target) fuzz::require(value.is_object() || value.is_array(), "a target is an object or a pair");
  };
  check_target(args);
  // Objects and arrays also have each member checked as a target.
  if (args.is_structured()) {
    for (const auto& item : args) check_target(item);
  }
  return 0;
}
