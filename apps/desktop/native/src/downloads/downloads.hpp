#pragma once
// Saves a file into the user's Downloads folder without overwriting anything.

#include "lib/command_result.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrel::downloads {

CommandResult save_download(const std::string& name, const std::vector<std::uint8_t>& data);

}  // namespace tamrel::downloads
