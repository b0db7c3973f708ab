// The release description served at the update endpoint, and the version texts in it.

#include "fuzz_support.hpp"
#include "updater/minisign.hpp"
#include "updater/release.hpp"
#include "updater/version.hpp"

using namespace tamrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = fuzz::as_text(data, size);

  if (auto release = updater::parse_release(text, "linux-x86_64")) {
    const auto& r = release.value();
    fuzz::require(updater::require_https(r.url).ok(), "a release's package is fetched over https");
    fuzz::require(!r.signature.empty(), "a release carries a signature");
    auto version = updater::parse_version(r.version);
    fuzz::require(version.ok(), "a release's version reads again");
    fuzz::require(updater::compare_versions(version.value(), r.parsed) == 0, "the version reads the same again");
    (void)updater::parse_signature(r.signature);
  }

  // The version and the signed name as they stand, for inputs that are no JSON.
  if (auto version = updater::parse_version(text)) {
    const auto& v = version.value();
    fuzz::require(updater::compare_versions(v, v) == 0, "a version equals itself");
    auto release_of = v;
    release_of.pre_release.clear();
    fuzz::require(updater::compare_versions(v, release_of) <= 0, "a pre-release ranks below its release");
  }
  (void)updater::read_signed_name(text);
  (void)updater::require_https(text);
  return 0;
}
