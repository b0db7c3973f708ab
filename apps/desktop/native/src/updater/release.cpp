/*
 * Reads the update endpoint's JSON release description into a Release for one platform, checks
 * that its package address is https with a host, and splits a signature's trusted comment into the
 * release it names. The helpers keep lookups forgiving of absent keys, while every missing or
 * wrongly typed required field becomes an error text prefixed "malformed release description".
 */
#include "updater/release.hpp"

#include "lib/json_text.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tamrel::updater {
namespace {

using nlohmann::json;

// An absent key and a key of another JSON type both answer nullopt, so {"version": 3} is reported
// as having no "version".
std::optional<std::string> optional_text(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Space, every byte below it and DEL count; bytes of 0x80 and above pass.
bool has_control_or_space(std::string_view s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f) return true;
  return false;
}

// Splits on runs of plain spaces only, so tabs stay inside a word: "tamrel  0.1.3 linux-x86_64
// f.tar.gz" gives four words despite the double space.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
    // For the last word find answers npos, which min turns into the text's end.
    auto end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

Result<SignedName> read_signed_name(std::string_view trusted_comment) {
  auto words = words_of(trusted_comment);
  // Exactly four words, the first being "tamrel"; anything else is refused with the whole comment
  // quoted.
  if (words.size() != 4 || words[0] != "tamrel")
    return make_error("update signature does not name its release: " + std::string(trusted_comment));
  return SignedName{std::string(words[1]), std::string(words[2]), std::string(words[3])};
}

std::string_view platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

Result<void> require_https(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() < scheme.size() || !std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
      }))
    return make_error("update address must use https: " + std::string(url));
  auto host = url.substr(scheme.size());
  // The first character after the scheme must start a host, and the whole address, not just the
  // host, must hold no space or control byte.
  if (host.empty() || host[0] == '/' || host[0] == '?' || host[0] == '#' || has_control_or_space(url))
    return make_error("invalid update address: " + std::string(url));
  return {};
}

Result<Release> parse_release(std::string_view body, std::string_view platform) {
  auto read = json_text::parse(body);
  if (!read) return make_error("malformed release description: " + read.error());
  json doc = std::move(read).value();
  if (!doc.is_object()) return make_error("malformed release description: not a JSON object");
  auto version = optional_text(doc, "version");
  if (!version) return make_error("malformed release description: no \"version\"");
  auto parsed = parse_version(*version);
  if (!parsed) return make_error("malformed release description: " + parsed.error());

  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object())
    return make_error("malformed release description: no \"platforms\"");
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object())
    return make_error("release description has no package for " + std::string(platform));
  auto url = optional_text(*entry, "url");
  auto signature = optional_text(*entry, "signature");
  // An empty url is caught by require_https, which needs more than the scheme; an empty signature
  // is caught here.
  if (!url || !signature || signature->empty())
    return make_error("malformed release description: the package needs \"url\" and \"signature\"");
  if (auto https = require_https(*url); !https) return make_error(https.error());

  Release release;
  release.version = *version;
  release.parsed = std::move(parsed).value();
  release.notes = optional_text(doc, "notes");
  release.pub_date = optional_text(doc, "pub_date");
  release.url = *url;
  release.signature = *signature;
  release.raw = std::move(doc);
  return release;
}

}  // namespace tamrel::updater
