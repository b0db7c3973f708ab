#pragma once
// Minisign signatures (Ed25519 through libsodium). A package is trusted only when
// its signature line verifies under the compiled-in public key, the key ids agree,
// and the global signature covers the trusted comment.

#include "lib/result.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tamrel::updater {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": the signed message is BLAKE2b-512 of the file
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Accepts the configured form (base64 of the two-line key file), the key file
// itself, or its bare base64 key line.
Result<PublicKey> parse_public_key(std::string_view text);

// Accepts the four-line signature file, or that file base64-encoded as one text
// (the form a JSON release description carries).
Result<Signature> parse_signature(std::string_view text);

// Whether the global signature covers the trusted comment (and the key ids agree):
// what the comment says is then the signer's word. Needs no file.
Result<void> verify_trusted_comment(const PublicKey& key, const Signature& sig);

Result<void> verify_bytes(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> message);
Result<void> verify_file(const PublicKey& key, const Signature& sig, const std::filesystem::path& file);

// Shared with the release description: standard base64 with padding, whitespace refused.
Result<std::string> decode_base64(std::string_view text);

}  // namespace tamrel::updater
