/*
 * Implements the keychain over libsecret's synchronous password calls. Each call builds an
 * attribute table of the service plus, except when listing, the account, and matches items through
 * one shared schema. Account names are checked before use, values are passed as bytes with an
 * explicit length, and texts that are read must be valid UTF-8. Each GError lands in an ErrorSlot,
 * which frees it and turns it into the returned error.
 */
#include "secure_store/libsecret_keychain.hpp"

#include "lib/utf8.hpp"

#include <libsecret/secret.h>

#include <memory>
#include <utility>

namespace tamrel::secure_store {

namespace {

// Items are matched by their attributes only, so items planted by other tools
// (for example secret-tool) with the same service and account are found too.
const SecretSchema* item_schema() {
  // The value-initialized schema leaves the remaining attribute entries zeroed, which ends
  // libsecret's attribute list after account; the lambda runs once, on first use.
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "app.tamrel.desktop.SecureStore";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using Value = std::unique_ptr<SecretValue, ValueUnref>;

// Collects a GError and turns it into the library's own message.
class ErrorSlot {
 public:
  ErrorSlot() = default;
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;
  ~ErrorSlot() {
    if (error_ != nullptr) g_error_free(error_);
  }
  GError** out() { return &error_; }
  [[nodiscard]] bool failed() const { return error_ != nullptr; }
  // Call only after failed() is true, since it reads error_ without a check.
  [[nodiscard]] Error take() const {
    return make_error(error_->message != nullptr ? error_->message : "keyring error");
  }

 private:
  GError* error_ = nullptr;
};

// D-Bus carries attribute values as strings: valid UTF-8 without U+0000.
Result<void> check_attribute(const std::string& value) {
  if (!utf8::is_valid(value) || value.find('\0') != std::string::npos) {
    return make_error("keyring account names must be UTF-8 text without U+0000");
  }
  return {};
}

// The attributes borrow the strings' buffers; they must outlive the table.
Attributes make_attributes(const std::string& service, const std::string* account) {
  // The table is made without destroy functions, so unreffing it frees neither keys nor values,
  // which is why borrowed buffers are enough.
  Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
  if (account != nullptr) {
    g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account->c_str()));
  }
  return table;
}

}  // namespace

LibsecretKeychain::LibsecretKeychain(std::string service) : service_(std::move(service)) {}

Result<std::optional<std::string>> LibsecretKeychain::read(const std::string& account) {
  if (auto checked = check_attribute(account); !checked) return make_error(checked.error());
  const auto attributes = make_attributes(service_, &account);
  ErrorSlot error;
  // A missing item gives a null value and no error, which becomes an empty optional below.
  const Value value(secret_password_lookupv_binary_sync(item_schema(), attributes.get(), nullptr, error.out()));
  if (error.failed()) return error.take();
  if (!value) return std::optional<std::string>();
  gsize length = 0;
  const gchar* data = secret_value_get(value.get(), &length);
  // The length is used rather than a terminator, so texts holding U+0000 come back whole.
  std::string text(data != nullptr ? data : "", data != nullptr ? length : 0);
  if (!utf8::is_valid(text)) return make_error("the keyring item's data are not valid UTF-8");
  return std::optional<std::string>(std::move(text));
}

Result<void> LibsecretKeychain::write(const std::string& account, const std::string& text) {
  if (auto checked = check_attribute(account); !checked) return checked;
  const auto attributes = make_attributes(service_, &account);
  // The explicit size keeps embedded U+0000 bytes; storing with the same attributes replaces the
  // existing item's value.
  const Value value(secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));
  const std::string label = "Tamrel: " + account;
  ErrorSlot error;
  secret_password_storev_binary_sync(item_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                     value.get(), nullptr, error.out());
  if (error.failed()) return error.take();
  return {};
}

Result<void> LibsecretKeychain::remove(const std::string& account) {
  if (auto checked = check_attribute(account); !checked) return checked;
  const auto attributes = make_attributes(service_, &account);
  ErrorSlot error;
  // FALSE without an error means there was no such item, which counts as removed.
  secret_password_clearv_sync(item_schema(), attributes.get(), nullptr, error.out());
  if (error.failed()) return error.take();
  return {};
}

Result<std::vector<std::string>> LibsecretKeychain::accounts() {
  // No account is checked here because only the service attribute is matched, so every item of the
  // service is returned.
  const auto attributes = make_attributes(service_, nullptr);
  ErrorSlot error;
  GList* found = secret_password_searchv_sync(item_schema(), attributes.get(), SECRET_SEARCH_ALL, nullptr, error.out());
  if (error.failed()) return error.take();
  std::vector<std::string> names;
  for (GList* node = found; node != nullptr; node = node->next) {
    // Each item's attribute table is a new reference, released by Attributes; items without an
    // account attribute are skipped.
    const Attributes item(secret_retrievable_get_attributes(SECRET_RETRIEVABLE(node->data)));
    if (!item) continue;
    const auto* name = static_cast<const char*>(g_hash_table_lookup(item.get(), "account"));
    if (name != nullptr) names.emplace_back(name);
  }
  // Unrefs every found item and frees the list; found may be null when nothing matched.
  g_list_free_full(found, g_object_unref);
  return names;
}

}  // namespace tamrel::secure_store
