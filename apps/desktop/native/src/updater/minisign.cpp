/*
 * Reads minisign public keys and signatures and checks a package against them with libsodium.
 * parse_public_key and parse_signature accept the text files or their base64 encoding, splitting
 * them with lines_of and decoding each line with decode_base64. Every verify_ function first
 * compares key ids through check_key_id, then checks the Ed25519 signature over the message, or
 * over its 64-byte BLAKE2b hash when prehashed, and finally the global signature over the trusted
 * comment.
 */
#include "updater/minisign.hpp"

#include "lib/system_text.hpp"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace tamrel::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// sodium_init runs once and its answer is kept in a static, so a failed initialisation is never
// retried and every decode or verification then fails.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Example: the text a, CR LF, b, LF, LF gives the lines "a" and "b"; a final CR on each line and
// trailing empty lines are dropped, but empty lines in between are kept and counted.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  std::memcpy(out.data(), bytes.data(), N);
}

// Minisign's key and signature lines: "Ed"/"ED", key id, payload.
Result<PublicKey> decode_key_line(std::string_view line) {
  // The decoded line must hold 42 bytes: the two bytes "Ed", an 8-byte key id at offset 2 and the
  // 32-byte key at offset 10.
  auto raw = decode_base64(line);
  if (!raw || raw.value().size() != 42 || raw.value().compare(0, 2, "Ed") != 0)
    return make_error("invalid update public key");
  PublicKey key;
  copy_into(key.key_id, std::string_view(raw.value()).substr(2, 8));
  copy_into(key.key, std::string_view(raw.value()).substr(10, 32));
  return key;
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  if (!sodium_ready()) return make_error("cryptography library unavailable");
  // The buffer is a little larger than the decoded length: 56 characters give 45 bytes of room.
  // Decoding must consume the whole text, so a stray character after valid base64 is refused.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return make_error("invalid base64");
  out.resize(length);
  return out;
}

Result<PublicKey> parse_public_key(std::string_view text) {
  auto lines = lines_of(text);
  // A single line is first tried as a bare key line; only when that fails is it taken as a whole
  // key file in base64, whose two inner lines are checked like the plain form.
  if (lines.size() == 1 && !lines[0].starts_with(kUntrusted)) {
    if (auto key = decode_key_line(lines[0])) return key;
    // The configured form: the whole key file, base64-encoded.
    auto file = decode_base64(lines[0]);
    if (!file) return make_error("invalid update public key");
    auto inner = lines_of(file.value());
    if (inner.size() != 2 || !inner[0].starts_with(kUntrusted)) return make_error("invalid update public key");
    return decode_key_line(inner[1]);
  }
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) return make_error("invalid update public key");
  return decode_key_line(lines[1]);
}

Result<Signature> parse_signature(std::string_view text) {
  const auto bad = [] { return make_error("invalid update signature"); };
  std::string decoded;
  // Text without the untrusted-comment header is taken as the whole signature file in base64;
  // decoded keeps those bytes alive while text and lines view them.
  if (!text.starts_with(kUntrusted)) {
    auto file = decode_base64(text);
    if (!file) return bad();
    decoded = std::move(file).value();
    text = decoded;
  }
  auto lines = lines_of(text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) return bad();
  auto sig_line = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  // The signature line decodes to 74 bytes, 2 + 8 + 64 by the offsets below, and the global
  // signature to 64; "ED" marks a signature over the file's hash, "Ed" one over the file itself.
  if (!sig_line || sig_line.value().size() != 74 || !global || global.value().size() != 64) return bad();
  std::string_view raw = sig_line.value();
  Signature sig;
  if (raw.starts_with("ED")) {
    sig.prehashed = true;
  } else if (!raw.starts_with("Ed")) {
    return make_error("unsupported update signature algorithm");
  }
  copy_into(sig.key_id, raw.substr(2, 8));
  copy_into(sig.signature, raw.substr(10, 64));
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  copy_into(sig.global_signature, global.value());
  return sig;
}

namespace {

Result<void> verify_comment(const PublicKey& key, const Signature& sig) {
  // The global signature covers the 64 signature bytes followed by the trusted comment, so a
  // changed comment fails even when the package itself verifies.
  std::vector<std::uint8_t> signed_part(sig.signature.begin(), sig.signature.end());
  signed_part.insert(signed_part.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), signed_part.data(), signed_part.size(),
                                  key.key.data()) != 0)
    return make_error("update signature: trusted comment does not verify");
  return {};
}

Result<void> check_key_id(const PublicKey& key, const Signature& sig) {
  if (!sodium_ready()) return make_error("cryptography library unavailable");
  if (key.key_id != sig.key_id) return make_error("update signature was made with another key");
  return {};
}

Result<void> verify_message(const PublicKey& key, const Signature& sig, const std::uint8_t* data, std::size_t size) {
  if (crypto_sign_verify_detached(sig.signature.data(), data, size, key.key.data()) != 0)
    return make_error("update signature does not verify");
  return verify_comment(key, sig);
}

}  // namespace

Result<void> verify_trusted_comment(const PublicKey& key, const Signature& sig) {
  if (auto id = check_key_id(key, sig); !id) return id;
  return verify_comment(key, sig);
}

Result<void> verify_bytes(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> message) {
  if (auto id = check_key_id(key, sig); !id) return id;
  if (!sig.prehashed) return verify_message(key, sig, message.data(), message.size());
  std::array<std::uint8_t, 64> hash{};
  // A 64-byte unkeyed crypto_generichash matches the digest verify_file builds chunk by chunk, so
  // both paths verify the same bytes.
  crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
  return verify_message(key, sig, hash.data(), hash.size());
}

Result<void> verify_file(const PublicKey& key, const Signature& sig, const std::filesystem::path& file) {
  if (auto id = check_key_id(key, sig); !id) return id;
  // "e": close-on-exec, so that a tool started meanwhile (lp, lpstat) never holds the package.
  std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rbe"), &std::fclose);
  if (!in) return make_error("cannot read the downloaded update: " + system_text(errno));
  std::vector<std::uint8_t> chunk(1 << 16);
  if (sig.prehashed) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 64);
    // fread returns 0 both at end of file and on error, so ferror afterwards tells them apart and
    // a failed read never reaches verification.
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in.get()))
      crypto_generichash_update(&state, chunk.data(), n);
    if (std::ferror(in.get())) return make_error("cannot read the downloaded update");
    std::array<std::uint8_t, 64> hash{};
    crypto_generichash_final(&state, hash.data(), hash.size());
    return verify_message(key, sig, hash.data(), hash.size());
  }
  // The legacy form signs the whole file as one message.
  std::vector<std::uint8_t> whole;
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in.get()))
    whole.insert(whole.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
  if (std::ferror(in.get())) return make_error("cannot read the downloaded update");
  return verify_message(key, sig, whole.data(), whole.size());
}

}  // namespace tamrel::updater
