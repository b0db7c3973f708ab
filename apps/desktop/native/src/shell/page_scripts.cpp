#include "shell/page_scripts.hpp"

// kBridgeScript, kLinkClickScript, kTransportScript: the files of scripts/,
// embedded at build time.
#include "shell/page_scripts_embedded.hpp"

namespace tamrel::shell {

namespace {

template <std::size_t N>
constexpr std::string_view text_of(const char (&script)[N]) {
  return {script, N - 1};
}

}  // namespace

std::string_view bridge_script() { return text_of(kBridgeScript); }

std::string_view link_click_script() { return text_of(kLinkClickScript); }

std::string_view transport_script() { return text_of(kTransportScript); }

}  // namespace tamrel::shell
