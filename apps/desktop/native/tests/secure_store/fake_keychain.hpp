#pragma once
// An in-memory keychain that records every call and fails chosen calls on demand.

#include "secure_store/keychain.hpp"

#include <map>
#include <string>
#include <vector>

namespace tamrel::secure_store::testing {

class FakeKeychain final : public Keychain {
 public:
  std::map<std::string, std::string> items;
  // Calls in order: "read K", "write K", "remove K", "accounts".
  std::vector<std::string> log;
  // A call (as written in the log) that fails with the mapped text.
  std::map<std::string, std::string> failures;

  Result<std::optional<std::string>> read(const std::string& account) override {
    if (auto fault = record("read " + account)) return *fault;
    auto it = items.find(account);
    if (it == items.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }
  Result<void> write(const std::string& account, const std::string& text) override {
    if (auto fault = record("write " + account)) return *fault;
    items[account] = text;
    return {};
  }
  Result<void> remove(const std::string& account) override {
    if (auto fault = record("remove " + account)) return *fault;
    items.erase(account);
    return {};
  }
  Result<std::vector<std::string>> accounts() override {
    if (auto fault = record("accounts")) return *fault;
    std::vector<std::string> names;
    for (const auto& [name, text] : items) names.push_back(name);
    return names;
  }

 private:
  std::optional<Error> record(std::string call) {
    log.push_back(call);
    auto it = failures.find(call);
    if (it == failures.end()) return std::nullopt;
    return make_error(it->second);
  }
};

}  // namespace tamrel::secure_store::testing
