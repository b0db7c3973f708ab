// The store against a real Secret Service (gnome-keyring), directly and through the
// real tamrel-invoke binary. Needs a D-Bus session with an unlocked default
// collection (scripts/testenv/keyring.sh); skips otherwise.

#include "context/app_context.hpp"
#include "secure_store/keychain.hpp"
#include "secure_store/libsecret_keychain.hpp"
#include "secure_store/store.hpp"

#include "../support/needs.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace ss = tamrel::secure_store;

namespace {

// status stays -1 when popen fails or the shell did not exit normally.
struct Run {
  int status = -1;
  std::string output;
};

// Runs a shell command, collecting stdout and stderr (bounded).
Run run(const std::string& command) {
  Run result;
  // "2>&1" folds secret-tool's errors into output, so failed assertions can show them.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  // Reading stops once output reaches 1 MiB. The check comes before each append, so output can
  // pass the bound by up to one 4096-byte buffer.
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0 && result.output.size() < (1U << 20)) {
    result.output.append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit code, so it is recorded as -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// quote wraps text in single quotes and turns each embedded ' into '\'' (close, escaped quote,
// reopen): a'b becomes 'a'\''b'.
std::string quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The service name the program gives its items.
const std::string kService(tamrel::context::app_identifier());
// The tests that drive the keychain directly keep their items under a service of
// their own: listing a service while another test process deletes its items makes
// the Secret Service fail the listing.
const std::string kTestService = kService + ".test-" + std::to_string(getpid());

// Why the keyring cannot be used, or "" when it can.
std::string keyring_unavailable() {
  // Without a session bus address the libsecret calls are not attempted at all.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return "no D-Bus session (DBUS_SESSION_BUS_ADDRESS unset)";
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  std::string reason;
  if (service != nullptr) {
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    // A null collection with no GError means no default alias exists. A collection that exists but
    // is locked is reported separately.
    if (collection == nullptr && error == nullptr) reason = "no default keyring collection";
    if (collection != nullptr && secret_collection_get_locked(collection)) reason = "the default keyring is locked";
    if (collection != nullptr) g_object_unref(collection);
    g_object_unref(service);
  }
  // A GError from either call replaces any reason set above, and the error is freed here.
  if (error != nullptr) {
    reason = std::string("keyring unavailable: ") + error->message;
    g_error_free(error);
  }
  return reason;
}

class KeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key combines the process id and the test name, so concurrent test processes and the
    // tests in one run never share items.
    if (const auto reason = keyring_unavailable(); !reason.empty()) TAMREL_MISSING() << reason;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    key = "itest-" + std::to_string(getpid()) + "-" + info->name();
  }
  void TearDown() override {
    // The result is ignored because the test may already have removed the key. key is empty only
    // when SetUp left before assigning it.
    if (!key.empty()) (void)store.remove(key);
  }

  // The account names of this service's items that belong to key.
  std::set<std::string> accounts_of_key(const std::string& service = kTestService) {
    // secret-tool prints one "attribute.account = " line per item. Only the key itself and its
    // "key#N" pieces are kept, ignoring other tests' items.
    const auto listing = run("secret-tool search --all service " + service);
    EXPECT_EQ(listing.status, 0) << listing.output;
    std::set<std::string> found;
    std::size_t at = 0;
    const std::string marker = "attribute.account = ";
    while ((at = listing.output.find(marker, at)) != std::string::npos) {
      at += marker.size();
      const auto name = listing.output.substr(at, listing.output.find('\n', at) - at);
      if (name == key || name.starts_with(key + "#")) found.insert(name);
    }
    return found;
  }
  std::string lookup(const std::string& account) {
    return run("secret-tool lookup service " + kTestService + " account " + quote(account)).output;
  }
  // plant writes raw data past the store. printf %s adds no trailing newline and does not
  // interpret the data as a format.
  void plant(const std::string& account, const std::string& data, const std::string& service = kTestService) {
    const auto planted = run("printf %s " + quote(data) + " | secret-tool store --label=test service " + service +
                             " account " + quote(account));
    ASSERT_EQ(planted.status, 0) << planted.output;
  }

  // keychain is declared before store, so it is constructed before the store that is built from
  // it.
  ss::LibsecretKeychain keychain{kTestService};
  ss::SecureStore store{keychain};
  std::string key;
};

std::string repeat(std::string_view unit, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += unit;
  return text;
}

// The rows cover multi-byte text, embedded NULs and the empty string. The final lookup reads the
// head item after the empty value was set, showing that even empty text is stored as one piece.
TEST_F(KeyringTest, RoundTripsTextsIncludingNulAndEmpty) {
  for (const std::string& value : {std::string("oturum: Çağrı Şahin"), std::string("a\0b\0", 4), std::string()}) {
    SCOPED_TRACE(value);
    const auto done = store.set(key, value);
    ASSERT_TRUE(done.ok()) << done.error();
    const auto text = store.get(key);
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text.value(), std::optional<std::string>(value));
  }
  EXPECT_EQ(lookup(key), "1");
}

// 2500 "ş" characters are 5000 bytes and make five pieces, #0 to #4. The last piece holds the
// remaining 100 characters, so the first four hold 2400.
TEST_F(KeyringTest, MultiByteTextOf5KbIsFivePiecesAndDeletesCleanly) {
  const auto value = repeat("ş", 2500);
  const auto done = store.set(key, value);
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_EQ(accounts_of_key(),
            (std::set<std::string>{key, key + "#0", key + "#1", key + "#2", key + "#3", key + "#4"}));
  EXPECT_EQ(lookup(key), "5");
  EXPECT_EQ(lookup(key + "#4"), repeat("ş", 100));
  EXPECT_EQ(store.get(key).value(), std::optional<std::string>(value));

  ASSERT_TRUE(store.remove(key).ok());
  EXPECT_TRUE(accounts_of_key().empty());
  EXPECT_EQ(store.get(key).value(), std::nullopt);
}

// A missing account reads as ok with no value, and removing it is not an error. Planted bytes that
// are not UTF-8 make both keychain.read and store.get fail.
TEST_F(KeyringTest, KeychainReadsNoneRemovesMissingAndRefusesNonUtf8) {
  EXPECT_EQ(keychain.read(key + "-missing").value(), std::nullopt);
  EXPECT_TRUE(keychain.remove(key + "-missing").ok());

  plant(key, "\377\376");
  const auto text = keychain.read(key);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "the keyring item's data are not valid UTF-8");
  EXPECT_FALSE(store.get(key).ok());
  EXPECT_TRUE(keychain.remove(key).ok());
}

// The planted head count is the largest 64-bit unsigned value. get treats it as absent, while
// remove deletes only the pieces that exist, #0 and #1, along with the head.
TEST_F(KeyringTest, HugeHeadCountRemovesOnlyExistingPieces) {
  plant(key + "#0", "a");
  plant(key + "#1", "b");
  plant(key, "18446744073709551615");
  EXPECT_EQ(store.get(key).value(), std::nullopt);
  const auto removed = store.remove(key);
  ASSERT_TRUE(removed.ok()) << removed.error();
  EXPECT_TRUE(accounts_of_key().empty());
}

// Each invoke call prints "ok <json>" or "err <text>". Its items live under kService, the
// program's own service, not kTestService.
TEST_F(KeyringTest, BridgeCommandsThroughTamrelInvoke) {
  const std::string invoke = TAMREL_INVOKE_PATH;
  const auto call = [&](const std::string& command, const nlohmann::json& args) {
    return run(quote(invoke) + " " + command + " " + quote(args.dump()));
  };

  // The value holds x, a NUL and the two bytes of ş. It fits in one piece, so the head and #0 are
  // the only items, and the NUL comes back escaped in the JSON.
  auto set = call("secure_set", {{"key", key}, {"value", std::string("x\0ş", 4)}});
  EXPECT_EQ(set.output, "ok null\n");
  auto get = call("secure_get", {{"key", key}});
  EXPECT_EQ(get.output, "ok \"x\\u0000ş\"\n");
  EXPECT_EQ(accounts_of_key(kService), (std::set<std::string>{key, key + "#0"}));

  // A head of "2 ", with a trailing space, is not a valid count, so secure_get prints the error
  // and exits with status 1.
  plant(key, "2 ", kService);
  get = call("secure_get", {{"key", key}});
  EXPECT_EQ(get.output, "err bad chunk count\n");
  EXPECT_EQ(get.status, 1);

  auto removed = call("secure_delete", {{"key", key}});
  EXPECT_EQ(removed.output, "ok null\n");
  EXPECT_EQ(call("secure_get", {{"key", key}}).output, "ok null\n");
  // An unparsable head is removed alone; its old piece stays behind, unreachable.
  EXPECT_EQ(accounts_of_key(kService), (std::set<std::string>{key + "#0"}));
  // The orphaned piece is cleared by hand, and the command's result is ignored.
  run("secret-tool clear service " + kService + " account " + quote(key + "#0"));
}

}  // namespace
