#pragma once
// The scripts the shell adds to the application page (top frame only).

#include <string_view>

namespace tamrel::shell {

// The script world that alone can reach the native message handler.
inline constexpr const char* kBridgeWorld = "tamrel-bridge";
// The name of the native message handler (in kBridgeWorld).
inline constexpr const char* kMessageHandler = "tamrel";

// Main world: isShell, __SHELL_BRIDGE__ (invoke, metadata, callbacks, __deliver).
std::string_view bridge_script();
// Main world: hands qualifying link clicks to plugin:opener|open_url.
std::string_view link_click_script();
// Bridge world: carries calls to the native handler with the sender's origin and frame.
std::string_view transport_script();

}  // namespace tamrel::shell
