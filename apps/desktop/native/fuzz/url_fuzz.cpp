// The opener's URL normaliser, checked against GLib's URI parser on the same input:
// the URL that is opened is the canonical text, and whoever opens it must read the
// same scheme, host and port from it as the scope check did.

#include "context/url_scope.hpp"
#include "fuzz_support.hpp"

#include <glib.h>

#include <memory>
#include <optional>
#include <string>

using namespace tamrel;

namespace {

struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using Uri = std::unique_ptr<GUri, UriFree>;

Uri parse(const std::string& text) { return Uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr)); }

std::string lower(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

// The port a connection would use: the scheme's own when none is written.
int effective_port(GUri* uri) {
  int port = g_uri_get_port(uri);
  if (port != -1) return port;
  std::string scheme = lower(g_uri_get_scheme(uri));
  if (scheme == "https") return 443;
  if (scheme == "http") return 80;
  return -1;
}

// GLib writes bytes outside ASCII percent-encoded; the canonical text keeps them as
// the page sent them (UTF-8). Both name the same resource.
std::string ascii_only(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

bool has_authority(const std::string& canonical) {
  auto colon = canonical.find(':');
  return canonical.compare(colon + 1, 2, "//") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto input = fuzz::as_text(data, size);
  auto canonical = context::normalise_url(input);
  (void)context::glob_match(input, canonical.value_or(std::string(input)));
  if (!canonical) return 0;

  fuzz::require(context::normalise_url(*canonical) == canonical, "the canonical text is its own canonical text");
  if (!has_authority(*canonical)) return 0;

  // GLib reads the canonical text as the same parts and writes it back unchanged.
  Uri read = parse(*canonical);
  fuzz::require(read != nullptr, "GLib reads every canonical URL");
  fuzz::require(g_uri_get_host(read.get()) != nullptr, "GLib finds the host of a canonical URL");
  std::unique_ptr<char, decltype(&g_free)> written(g_uri_to_string(read.get()), &g_free);
  fuzz::require(ascii_only(*canonical) == written.get(), "GLib writes the canonical URL back unchanged");

  // Where GLib reads the original too, it reads the same place from it.
  Uri original = parse(std::string(input));
  if (original == nullptr) return 0;
  fuzz::require(lower(g_uri_get_scheme(original.get())) == g_uri_get_scheme(read.get()), "same scheme");
  fuzz::require(lower(g_uri_get_host(original.get())) == g_uri_get_host(read.get()), "same host");
  fuzz::require(effective_port(original.get()) == effective_port(read.get()), "same port");
  return 0;
}
