#pragma once
// Relays one request of the IMEI registry lookup to the e-Devlet mobile service.

#include "lib/command_result.hpp"

#include <optional>
#include <string>

namespace tamrel::edevlet {

// Blocking: run off the main thread. Answers {"status": n, "body": text}.
CommandResult edevlet_get(const std::string& url, const std::optional<std::string>& session);

}  // namespace tamrel::edevlet
