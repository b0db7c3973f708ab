#include "edevlet/edevlet.hpp"

namespace tamrel::edevlet {

CommandResult edevlet_get(const std::string&, const std::optional<std::string>&) {
  return CommandResult::failure("not_available");
}

}  // namespace tamrel::edevlet
