// The update signature and public key readers, on the signature text a release
// description carries and on any configured key.

#include "fuzz_support.hpp"
#include "updater/minisign.hpp"
#include "updater/release.hpp"

#include <array>

using namespace tamrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = fuzz::as_text(data, size);

  if (auto signature = updater::parse_signature(text)) {
    const auto& sig = signature.value();
    fuzz::require(sig.trusted_comment.find('\n') == std::string::npos, "the trusted comment is one line");
    // A key with the signature's own id: the comment check must run through and refuse.
    updater::PublicKey key;
    key.key_id = sig.key_id;
    (void)updater::verify_trusted_comment(key, sig);
    std::array<std::uint8_t, 3> message{1, 2, 3};
    (void)updater::verify_bytes(key, sig, message);
    (void)updater::read_signed_name(sig.trusted_comment);
  }

  if (auto key = updater::parse_public_key(text)) (void)key.value().key_id;

  if (auto decoded = updater::decode_base64(text)) {
    fuzz::require(decoded.value().size() <= text.size() / 4 * 3, "base64 decodes to three bytes per four");
  }
  return 0;
}
