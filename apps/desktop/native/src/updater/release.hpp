#pragma once
// The release description served at the update endpoint (latest.json):
//   {"version": "0.1.3", "notes": "…", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…/tamrel-0.1.3-linux-x86_64.tar.gz",
//                                   "signature": "<base64 of the .minisig file>"}}}
// The platform key is "linux-" followed by the machine name this program was built
// for (x86_64, aarch64). "notes" and "pub_date" may be absent.

#include "lib/result.hpp"
#include "updater/version.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tamrel::updater {

struct Release {
  std::string version;  // as written in the description
  Version parsed;
  std::optional<std::string> notes;     // answered to the page as "body"
  std::optional<std::string> pub_date;  // answered as "date"
  std::string url;                      // https only
  std::string signature;                // minisign signature, either form parse_signature takes
  nlohmann::json raw;                   // the whole description, answered as "rawJson"
};

std::string_view platform_key();

// What a release's signer vouches for: the trusted comment of its signature reads
// "tamrel VERSION PLATFORM FILE" (scripts/release.sh signs it so).
struct SignedName {
  std::string version;
  std::string platform;
  std::string file;
};
Result<SignedName> read_signed_name(std::string_view trusted_comment);

// "https://…" with a host; the text describes what is wrong otherwise.
Result<void> require_https(std::string_view url);

Result<Release> parse_release(std::string_view body, std::string_view platform = platform_key());

}  // namespace tamrel::updater
