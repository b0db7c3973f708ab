// Account names the Secret Service cannot carry are refused before any D-Bus call,
// instead of being cut at U+0000 into another key's name.

#include "secure_store/libsecret_keychain.hpp"

#include <gtest/gtest.h>

namespace ss = tamrel::secure_store;

TEST(LibsecretKeychain, RefusesAccountsWithNulOrInvalidUtf8) {
  ss::LibsecretKeychain keychain("app.tamrel.desktop.unit-test");
  const std::string expected = "keyring account names must be UTF-8 text without U+0000";
  for (const std::string& account : {std::string("session\0other", 13), std::string("bad \xC5")}) {
    SCOPED_TRACE(::testing::PrintToString(account));
    const auto read = keychain.read(account);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), expected);
    const auto written = keychain.write(account, "v");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), expected);
    const auto removed = keychain.remove(account);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error(), expected);
  }
}
