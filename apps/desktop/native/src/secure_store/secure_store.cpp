/*
 * Exposes the secure store as page commands over one SecureStore, backed by the libsecret keychain
 * named by the app identifier. Each Result is mapped to a success or to a failure carrying its
 * text.
 */
#include "secure_store/secure_store.hpp"

#include "context/app_context.hpp"
#include "secure_store/libsecret_keychain.hpp"
#include "secure_store/store.hpp"

#include <utility>

namespace tamrel::secure_store {

namespace {

// One keychain for the process; the commands run on the main thread only.
SecureStore& store() {
  // The keychain is constructed before the store that keeps a reference to it, so it is also
  // destroyed after it.
  static LibsecretKeychain keychain{std::string(context::app_identifier())};
  static SecureStore instance(keychain);
  return instance;
}

CommandResult answer(const Result<void>& result) {
  return result ? CommandResult::success() : CommandResult::failure(result.error());
}

}  // namespace

CommandResult secure_get(const std::string& key) {
  auto text = store().get(key);
  if (!text) return CommandResult::failure(text.error());
  if (!text.value()) return CommandResult::success(nullptr);
  return CommandResult::success(std::move(*text.value()));
}

CommandResult secure_set(const std::string& key, const std::string& value) { return answer(store().set(key, value)); }

CommandResult secure_delete(const std::string& key) { return answer(store().remove(key)); }

}  // namespace tamrel::secure_store
