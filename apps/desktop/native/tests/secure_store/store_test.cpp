// The store's get/set/delete over a fake keychain: the item layout, damaged heads
// and the order of steps when the keychain fails part way.

#include "secure_store/store.hpp"
#include "fake_keychain.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace ss = tamrel::secure_store;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

// Same helper as in the piece tests: unit appended times times.
std::string repeat(std::string_view unit, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += unit;
  return text;
}

// The keychain is declared before the store, so it is constructed before the store that is built
// over it. Each test starts with an empty fake.
class SecureStoreTest : public ::testing::Test {
 protected:
  ss::testing::FakeKeychain keychain;
  ss::SecureStore store{keychain};

  // A failed get is recorded as a non-fatal failure and then read as nullopt. Tests that must tell
  // a failure from an absent key call store.get themselves.
  std::optional<std::string> stored(const std::string& key) {
    auto text = store.get(key);
    EXPECT_TRUE(text.ok()) << text.error();
    return text ? text.value() : std::nullopt;
  }
  // ASSERT_TRUE in a helper returns only from the helper, so the calling test keeps running after
  // a failed write.
  void set_ok(const std::string& key, const std::string& value) {
    auto done = store.set(key, value);
    ASSERT_TRUE(done.ok()) << done.error();
  }
};

TEST_F(SecureStoreTest, RoundTripsTextsOfAnySize) {
  const std::vector<std::string> values = {
      "",
      "a",
      repeat("a", 1200),
      repeat("a", 1201),
      repeat("a", 1199) + "ş",
      repeat("ş€😀", 600),
      std::string("before\0after", 12),
  };
  for (const auto& value : values) {
    SCOPED_TRACE(value.size());
    set_ok("k", value);
    EXPECT_EQ(stored("k"), value);
  }
}

// A 1,201-byte value becomes head "k" holding the piece count "2", with k#0 holding 1,200 bytes
// and k#1 holding one byte. The map lists them in key order. The head is written last, so a reader
// never finds a head before its pieces exist.
TEST_F(SecureStoreTest, WritesPiecesThenHeadWithTheCount) {
  set_ok("k", repeat("a", 1201));
  EXPECT_THAT(keychain.items, ElementsAre(Pair("k", "2"), Pair("k#0", repeat("a", 1200)), Pair("k#1", "a")));
  EXPECT_EQ(keychain.log.back(), "write k");  // the head comes last
}

TEST_F(SecureStoreTest, EmptyTextIsHeadOneAndOneEmptyPiece) {
  set_ok("k", "");
  // An empty value still gets head "1" and one empty piece, matching the one empty piece that
  // split_into_pieces returns for "".
  EXPECT_THAT(keychain.items, ElementsAre(Pair("k", "1"), Pair("k#0", "")));
  EXPECT_EQ(stored("k"), std::optional<std::string>(""));
}

TEST_F(SecureStoreTest, MissingHeadReadsNullAndDeletesAsSuccess) {
  EXPECT_EQ(stored("k"), std::nullopt);
  EXPECT_TRUE(store.remove("k").ok());
  // With no head, get and remove each do one read and no removal, and remove still reports
  // success.
  EXPECT_THAT(keychain.log, ElementsAre("read k", "read k"));
}

TEST_F(SecureStoreTest, OnePieceOverThreePiecesLeavesNoOldPieces) {
  set_ok("k", repeat("x", 3000));
  // 3,000 bytes split into 1,200 + 1,200 + 600, so three pieces plus the head make 4 items. The
  // shorter value that follows must clear k#1 and k#2.
  ASSERT_EQ(keychain.items.size(), 4U);
  set_ok("k", "short");
  EXPECT_THAT(keychain.items, ElementsAre(Pair("k", "1"), Pair("k#0", "short")));
}

TEST_F(SecureStoreTest, HeadCountsAreParsedOrRefused) {
  keychain.items = {{"k#0", "ab"}, {"k#1", "cd"}};
  // "+2" parses as two pieces, giving "abcd", and "0" reads as the empty text. Trailing space,
  // minus, empty and words are answered with "bad chunk count".
  keychain.items["k"] = "+2";
  EXPECT_EQ(stored("k"), std::optional<std::string>("abcd"));
  keychain.items["k"] = "0";
  EXPECT_EQ(stored("k"), std::optional<std::string>(""));
  for (const char* head : {"2 ", "-2", "", "two"}) {
    SCOPED_TRACE(head);
    keychain.items["k"] = head;
    auto text = store.get("k");
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "bad chunk count");
  }
}

TEST_F(SecureStoreTest, UnparsableHeadIsRemovedAloneThenOverwritten) {
  keychain.items = {{"k", "-2"}, {"k#0", "old"}, {"k#1", "old"}};
  // With an unparsable head the count is unknown, so remove deletes only the head and leaves the
  // old pieces. A later set over a bad head still succeeds.
  EXPECT_TRUE(store.remove("k").ok());
  EXPECT_THAT(keychain.items, ElementsAre(Pair("k#0", "old"), Pair("k#1", "old")));

  keychain.items["k"] = "x";
  set_ok("k", "new");
  EXPECT_EQ(stored("k"), std::optional<std::string>("new"));
}

TEST_F(SecureStoreTest, MissingMiddlePieceReadsNullAndDeleteRemovesTheRest) {
  keychain.items = {{"k", "3"}, {"k#0", "a"}, {"k#2", "c"}, {"other", "1"}, {"other#0", "o"}};
  // Head 3 with k#1 absent reads as nullopt. remove still deletes the head and every piece that
  // exists, and leaves the other key alone.
  EXPECT_EQ(stored("k"), std::nullopt);
  EXPECT_TRUE(store.remove("k").ok());
  EXPECT_THAT(keychain.items, ElementsAre(Pair("other", "1"), Pair("other#0", "o")));
}

TEST_F(SecureStoreTest, LargeCountsAreRemovedByListingTheExistingPieces) {
  const std::string at_limit = std::to_string(ss::kDirectRemovalLimit);
  const std::string over_limit = std::to_string(ss::kDirectRemovalLimit + 1);
  for (const auto& [head, listed] : {std::pair{at_limit, false}, std::pair{over_limit, true}}) {
    SCOPED_TRACE(head);
    keychain.items = {{"k", head}, {"k#0", "a"}, {"k#63", "b"}};
    keychain.log.clear();
    EXPECT_TRUE(store.remove("k").ok());
    EXPECT_THAT(keychain.items, IsEmpty());
    const auto calls = std::count(keychain.log.begin(), keychain.log.end(), "accounts");
    EXPECT_EQ(calls, listed ? 1 : 0);
    // At the limit, remove tries each index directly: read head, remove head, then one remove per
    // index, which is 2 + limit log entries and no listing. One over the limit, it lists the
    // accounts once and removes only the two existing pieces: read, remove k, accounts, remove
    // k#0, remove k#63 makes 5.
    EXPECT_EQ(keychain.log.size(), listed ? 5U : 2U + ss::kDirectRemovalLimit);
  }
}

TEST_F(SecureStoreTest, ListedDeleteTouchesOnlyThisKeysPiecesBelowTheCount) {
  keychain.items = {{"k", "100"},
                    {"k#0", "a"},
                    {"k#1", "b"},
                    {"k#100", "beyond count"},
                    {"k#01", "not a piece name"},
                    {"k#x", "not a piece"},
                    {"kk#0", "another key"}};
  EXPECT_TRUE(store.remove("k").ok());
  // Kept: k#100, because it is not below the count 100; k#01, because a leading zero is not a
  // piece name; k#x; and kk#0, which belongs to another key.
  EXPECT_THAT(keychain.items, ElementsAre(Pair("k#01", "not a piece name"), Pair("k#100", "beyond count"),
                                          Pair("k#x", "not a piece"), Pair("kk#0", "another key")));
}

TEST_F(SecureStoreTest, HugeHeadCountStaysBounded) {
  keychain.items = {{"k", "18446744073709551615"}, {"k#0", "a"}, {"k#1", "b"}};
  EXPECT_EQ(stored("k"), std::nullopt);
  // The read stops at the first missing piece instead of walking toward the huge count.
  EXPECT_EQ(keychain.log.size(), 4U);  // head, #0, #1, then the missing #2

  keychain.log.clear();
  set_ok("k", "fresh");
  EXPECT_THAT(keychain.items, ElementsAre(Pair("k", "1"), Pair("k#0", "fresh")));
  // set first reads and removes the old head. Because the count is huge it then lists the accounts
  // and removes only the pieces that exist. Only after that does it write the new piece and then
  // the head.
  EXPECT_THAT(keychain.log,
              ElementsAre("read k", "remove k", "accounts", "remove k#0", "remove k#1", "write k#0", "write k"));
}

TEST_F(SecureStoreTest, InvalidUtf8ValueIsRefusedBeforeAnythingChanges) {
  set_ok("k", "kept");
  keychain.log.clear();
  auto done = store.set("k", "bad \xC5");
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error(), "the value is not valid UTF-8 text");
  // The value is checked before any keychain call. The log stays empty and the old value survives.
  EXPECT_THAT(keychain.log, IsEmpty());
  EXPECT_EQ(stored("k"), std::optional<std::string>("kept"));
}

// A key holding the separator would name another key's piece: "k#0" is piece 0 of "k".
TEST_F(SecureStoreTest, KeysWithThePieceSeparatorAreRefusedBeforeAnythingChanges) {
  set_ok("k", repeat("a", 1201));
  const auto before = keychain.items;
  keychain.log.clear();
  // Any '#' in the key is refused with "bad_key" by all three operations, even a bare "#" or a
  // trailing one. Nothing reaches the keychain.
  for (const char* key : {"k#0", "k#1", "#", "k#", "a#b"}) {
    EXPECT_EQ(store.set(key, "overwrite").error(), "bad_key") << key;
    EXPECT_EQ(store.get(key).error(), "bad_key") << key;
    EXPECT_EQ(store.remove(key).error(), "bad_key") << key;
  }
  EXPECT_THAT(keychain.log, IsEmpty());
  EXPECT_EQ(keychain.items, before);
  EXPECT_EQ(stored("k"), repeat("a", 1201));
}

// --- the keychain failing part way ------------------------------------------------

TEST_F(SecureStoreTest, WriteFailurePartWayLeavesNoHeadAndReadsNull) {
  set_ok("k", "old");
  keychain.failures["write k#1"] = "disk full";
  // The old head is already gone and pieces are written in index order. The first failing write
  // ends set and returns the keychain's text unchanged.
  auto done = store.set("k", repeat("a", 3000));
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error(), "disk full");
  EXPECT_EQ(keychain.items.count("k"), 0U);
  EXPECT_EQ(keychain.items.count("k#0"), 1U);  // written before the failure, now unreachable
  EXPECT_EQ(keychain.items.count("k#2"), 0U);  // never attempted
  EXPECT_EQ(stored("k"), std::nullopt);
}

TEST_F(SecureStoreTest, HeadWriteFailureReadsNull) {
  keychain.failures["write k"] = "locked";
  auto done = store.set("k", "v");
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error(), "locked");
  // The piece was written but no head exists, so the key reads as absent.
  EXPECT_EQ(stored("k"), std::nullopt);
}

TEST_F(SecureStoreTest, DeleteRemovesHeadBeforeAnyPiece) {
  set_ok("k", repeat("a", 2500));
  keychain.log.clear();
  EXPECT_TRUE(store.remove("k").ok());
  // 2,500 bytes make three pieces of 1,200, 1,200 and 100. The head goes first, so an interrupted
  // delete never leaves a head pointing at missing pieces.
  EXPECT_THAT(keychain.log, ElementsAre("read k", "remove k", "remove k#0", "remove k#1", "remove k#2"));
  EXPECT_THAT(keychain.items, IsEmpty());
}

TEST_F(SecureStoreTest, HeadRemoveFailureTouchesNoPieceAndSetWritesNothing) {
  set_ok("k", repeat("a", 1500));
  const auto before = keychain.items;
  keychain.failures["remove k"] = "access denied";
  keychain.log.clear();

  auto removed = store.remove("k");
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error(), "access denied");
  auto done = store.set("k", "new");
  ASSERT_FALSE(done.ok());
  // set also starts by removing the head, so the same failure stops it before any piece is
  // written. 1,500 bytes make two pieces, and both stay.
  EXPECT_EQ(done.error(), "access denied");

  EXPECT_EQ(keychain.items, before);
  EXPECT_THAT(keychain.log, ElementsAre("read k", "remove k", "read k", "remove k"));
}

TEST_F(SecureStoreTest, PieceRemoveFailureEndsDeleteLeavingLaterPieces) {
  set_ok("k", repeat("a", 3000));
  keychain.failures["remove k#1"] = "io error";
  auto removed = store.remove("k");
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error(), "io error");
  // The head and k#0 are gone. The failing k#1 and the untried k#2 remain.
  EXPECT_THAT(keychain.items, ElementsAre(Pair("k#1", repeat("a", 1200)), Pair("k#2", repeat("a", 600))));
}

TEST_F(SecureStoreTest, ReadFailuresAreAnsweredWithTheKeychainText) {
  set_ok("k", repeat("a", 1500));
  keychain.failures["read k#1"] = "data are not UTF-8";
  auto text = store.get("k");
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "data are not UTF-8");

  keychain.failures["read k"] = "no bus";
  // Once the head read fails, get, remove and set all fail, and the head's count "2" is left as it
  // was.
  for (auto result : {store.get("k").ok(), store.remove("k").ok(), store.set("k", "v").ok()}) EXPECT_FALSE(result);
  EXPECT_EQ(keychain.items.at("k"), "2");  // nothing changed
}

TEST_F(SecureStoreTest, ListingFailureEndsDeleteAfterTheHead) {
  keychain.items = {{"k", "1000"}, {"k#0", "v"}};
  keychain.failures["accounts"] = "no bus";
  auto removed = store.remove("k");
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error(), "no bus");
  // The head was removed before the listing failed, so the key reads as absent even though the
  // error is returned.
  EXPECT_EQ(stored("k"), std::nullopt);
}

}  // namespace
