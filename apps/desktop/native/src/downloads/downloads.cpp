#include "downloads/downloads.hpp"

namespace tamrel::downloads {

CommandResult save_download(const std::string&, const std::vector<std::uint8_t>&) {
  return CommandResult::failure("not_available");
}

}  // namespace tamrel::downloads
