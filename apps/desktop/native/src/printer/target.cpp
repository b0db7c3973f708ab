// Reading a PrintTarget from the page's JSON: {"kind": "system", "name": ...} or
// {"kind": "network", "host": ...}, or the array form ["system", "Q"]. Only the
// shape is checked here; empty names are refused when printing.

#include "lib/args.hpp"
#include "printer/printer.hpp"

namespace tamrel::printer {

namespace {

using nlohmann::json;

// Ties a kind to the key its value is read from, and to the title quoted in an array-length error.
struct Variant {
  PrintTarget::Kind kind;
  const char* field;
  const char* title;
};

Result<Variant> variant_of(const json& tag) {
  if (!tag.is_string()) return make_error(args::invalid_type(tag, "variant identifier"));
  const auto& name = tag.get_ref<const std::string&>();
  if (name == "system") return Variant{PrintTarget::Kind::System, "name", "struct variant PrintTarget::System"};
  if (name == "network") return Variant{PrintTarget::Kind::Network, "host", "struct variant PrintTarget::Network"};
  // Matching is exact and case-sensitive, so "System" is refused here.
  return make_error("unknown variant `" + name + "`, expected `system` or `network`");
}

Result<PrintTarget> with_field(const Variant& variant, const json& value) {
  // Any string passes, including an empty one; numbers and null are refused with the reader's type
  // message.
  if (!value.is_string()) return make_error(args::invalid_type(value, "a string"));
  return PrintTarget{variant.kind, value.get<std::string>()};
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

Result<PrintTarget> from_object(const json& object) {
  auto tag = object.find("kind");
  // Other keys are ignored, and the kind is read before its field, so
  // {"kind":"network","name":"x"} fails with missing field `host`.
  if (tag == object.end()) return make_error(missing_field("kind"));
  auto variant = variant_of(*tag);
  if (!variant) return make_error(variant.error());
  auto field = object.find(variant.value().field);
  if (field == object.end()) return make_error(missing_field(variant.value().field));
  return with_field(variant.value(), *field);
}

Result<PrintTarget> from_array(const json& array) {
  // An empty array is reported as a missing kind, which also keeps size() - 1 below from wrapping.
  if (array.empty()) return make_error(missing_field("kind"));
  auto variant = variant_of(array[0]);
  if (!variant) return make_error(variant.error());
  const auto& v = variant.value();
  // The reported length leaves out the tag: ["system"] gives invalid length 0, expected struct
  // variant PrintTarget::System with 1 element.
  if (array.size() != 2) {
    return make_error("invalid length " + std::to_string(array.size() - 1) + ", expected " + v.title +
                      " with 1 element");
  }
  return with_field(v, array[1]);
}

}  // namespace

Result<PrintTarget> read_print_target(const nlohmann::json& value) {
  if (value.is_object()) return from_object(value);
  if (value.is_array()) return from_array(value);
  // Strings, numbers, booleans and null all end here.
  return make_error(args::invalid_type(value, "internally tagged enum PrintTarget"));
}

}  // namespace tamrel::printer
