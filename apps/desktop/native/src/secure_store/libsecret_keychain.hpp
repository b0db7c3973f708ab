#pragma once
// The keychain over the Secret Service (libsecret, synchronous calls): generic
// items with the attributes "service" and "account" in the default collection.
// The data are stored as bytes ("text/plain"), so texts holding U+0000 survive.
// May block on D-Bus; called on the main thread like every store command.

#include "secure_store/keychain.hpp"

#include <string>

namespace tamrel::secure_store {

class LibsecretKeychain final : public Keychain {
 public:
  // service: the name every item of the program carries (its application identifier).
  explicit LibsecretKeychain(std::string service);

  Result<std::optional<std::string>> read(const std::string& account) override;
  Result<void> write(const std::string& account, const std::string& text) override;
  Result<void> remove(const std::string& account) override;
  Result<std::vector<std::string>> accounts() override;

 private:
  std::string service_;
};

}  // namespace tamrel::secure_store
