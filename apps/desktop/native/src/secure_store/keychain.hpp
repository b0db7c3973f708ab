#pragma once
// The keychain as the secure store sees it: items of one service told apart by
// their account name, each holding a text. Tests replace it with a fake.

#include "lib/result.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::secure_store {

class Keychain {
 public:
  virtual ~Keychain() = default;

  // The item's text, nothing when no such item exists, or the keychain's error
  // (no access, data that are not UTF-8, ...).
  virtual Result<std::optional<std::string>> read(const std::string& account) = 0;
  // Replaces the text of the item with this account, or adds the item.
  virtual Result<void> write(const std::string& account, const std::string& text) = 0;
  // Deletes the item; an item that does not exist counts as removed.
  virtual Result<void> remove(const std::string& account) = 0;
  // The account names of all items of the service (an unbounded piece count in a
  // damaged head must not turn into an unbounded number of removals).
  virtual Result<std::vector<std::string>> accounts() = 0;
};

}  // namespace tamrel::secure_store
