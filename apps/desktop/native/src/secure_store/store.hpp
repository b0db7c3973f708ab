#pragma once
// A named text kept as keychain items: the pieces "KEY#0" … "KEY#N-1" hold the
// text's UTF-8 in runs of whole characters of at most 1,200 bytes, and the head
// "KEY" holds N. The head is written last and removed first, so a text is visible
// exactly when its head exists and a failure part way never shows a mixture.

#include "lib/result.hpp"
#include "secure_store/keychain.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::secure_store {

inline constexpr std::size_t kMaxPieceBytes = 1200;
inline constexpr std::string_view kBadChunkCount = "bad chunk count";
// Up to this many pieces a delete removes "KEY#0" … "KEY#N-1" one by one; a head
// claiming more (only a damaged one does: that is a text of over 76 KB) makes it
// look up which pieces exist instead, so the work stays bounded.
inline constexpr std::uint64_t kDirectRemovalLimit = 64;

// Consecutive runs of whole characters, each at most kMaxPieceBytes bytes; the
// empty text gives one empty piece. text must be valid UTF-8.
[[nodiscard]] std::vector<std::string> split_into_pieces(std::string_view text);

// A head's piece count: one or more ASCII digits, optionally after one leading
// "+", fitting in 64 bits, nothing else.
[[nodiscard]] std::optional<std::uint64_t> parse_piece_count(std::string_view head);

// Answered for a key that holds the piece separator: "k#0" would be piece 0 of "k",
// and writing it would overwrite that piece.
inline constexpr std::string_view kBadKey = "bad_key";
[[nodiscard]] bool is_valid_key(std::string_view key);

// "KEY#i", the account of piece i.
[[nodiscard]] std::string piece_account(std::string_view key, std::uint64_t index);

class SecureStore {
 public:
  explicit SecureStore(Keychain& keychain) : keychain_(keychain) {}

  // The stored text, nothing when no text is stored (or a piece is missing).
  Result<std::optional<std::string>> get(const std::string& key);
  Result<void> set(const std::string& key, const std::string& value);
  Result<void> remove(const std::string& key);

 private:
  // Removes the pieces numbered below count, in order; missing ones count as removed.
  Result<void> remove_pieces(const std::string& key, std::uint64_t count);
  Result<void> remove_listed_pieces(const std::string& key, std::uint64_t count);

  Keychain& keychain_;
};

}  // namespace tamrel::secure_store
