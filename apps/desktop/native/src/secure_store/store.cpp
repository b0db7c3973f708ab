#include "secure_store/store.hpp"

#include "lib/utf8.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

namespace tamrel::secure_store {

namespace {

// The index of a piece account "KEY#i" written by piece_account (plain decimal,
// no sign, no leading zeros), or nothing for any other account.
std::optional<std::uint64_t> piece_index(std::string_view account, std::string_view key) {
  if (account.size() <= key.size() + 1 || !account.starts_with(key) || account[key.size()] != '#') {
    return std::nullopt;
  }
  const std::string_view digits = account.substr(key.size() + 1);
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  std::uint64_t index = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return index;
}

}  // namespace

std::vector<std::string> split_into_pieces(std::string_view text) {
  std::vector<std::string> pieces(1);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = std::min(utf8::char_length(static_cast<unsigned char>(text[i])), text.size() - i);
    if (pieces.back().size() + length > kMaxPieceBytes) pieces.emplace_back();
    pieces.back().append(text.substr(i, length));
    i += length;
  }
  return pieces;
}

std::optional<std::uint64_t> parse_piece_count(std::string_view head) {
  if (head.starts_with('+')) head.remove_prefix(1);
  if (head.empty()) return std::nullopt;
  // from_chars alone would accept a leading "-" and stop at the first non-digit.
  if (!std::all_of(head.begin(), head.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t count = 0;
  const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), count);
  if (ec != std::errc() || end != head.data() + head.size()) return std::nullopt;
  return count;
}

std::string piece_account(std::string_view key, std::uint64_t index) {
  std::string account(key);
  account += '#';
  account += std::to_string(index);
  return account;
}

bool is_valid_key(std::string_view key) { return key.find('#') == std::string_view::npos; }

Result<std::optional<std::string>> SecureStore::get(const std::string& key) {
  if (!is_valid_key(key)) return make_error(std::string(kBadKey));
  auto head = keychain_.read(key);
  if (!head) return make_error(head.error());
  if (!head.value()) return std::optional<std::string>();
  const auto count = parse_piece_count(*head.value());
  if (!count) return make_error(std::string(kBadChunkCount));

  // Pieces are numbered from 0 without gaps, so a damaged, huge count ends at the
  // first piece that does not exist.
  std::string text;
  for (std::uint64_t i = 0; i < *count; ++i) {
    auto piece = keychain_.read(piece_account(key, i));
    if (!piece) return make_error(piece.error());
    if (!piece.value()) return std::optional<std::string>();
    text += *piece.value();
  }
  return std::optional<std::string>(std::move(text));
}

Result<void> SecureStore::set(const std::string& key, const std::string& value) {
  // Refused before anything changes: pieces must be runs of whole characters.
  if (!is_valid_key(key)) return make_error(std::string(kBadKey));
  if (!utf8::is_valid(value)) return make_error("the value is not valid UTF-8 text");
  if (auto removed = remove(key); !removed) return removed;

  const auto pieces = split_into_pieces(value);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (auto written = keychain_.write(piece_account(key, i), pieces[i]); !written) return written;
  }
  return keychain_.write(key, std::to_string(pieces.size()));
}

Result<void> SecureStore::remove(const std::string& key) {
  if (!is_valid_key(key)) return make_error(std::string(kBadKey));
  auto head = keychain_.read(key);
  if (!head) return make_error(head.error());
  if (!head.value()) return {};
  if (auto removed = keychain_.remove(key); !removed) return removed;

  const auto count = parse_piece_count(*head.value());
  if (!count) return {};
  return remove_pieces(key, *count);
}

Result<void> SecureStore::remove_pieces(const std::string& key, std::uint64_t count) {
  if (count > kDirectRemovalLimit) return remove_listed_pieces(key, count);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (auto removed = keychain_.remove(piece_account(key, i)); !removed) return removed;
  }
  return {};
}

Result<void> SecureStore::remove_listed_pieces(const std::string& key, std::uint64_t count) {
  // Only the pieces that exist are removed, so the work is bounded by the items
  // present, not by the count the head claims.
  auto accounts = keychain_.accounts();
  if (!accounts) return make_error(accounts.error());
  std::vector<std::pair<std::uint64_t, std::string>> present;
  for (auto& account : accounts.value()) {
    const auto index = piece_index(account, key);
    if (index && *index < count) present.emplace_back(*index, std::move(account));
  }
  std::sort(present.begin(), present.end());
  for (const auto& [index, account] : present) {
    if (auto removed = keychain_.remove(account); !removed) return removed;
  }
  return {};
}

}  // namespace tamrel::secure_store
