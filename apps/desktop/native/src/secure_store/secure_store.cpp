#include "secure_store/secure_store.hpp"

namespace tamrel::secure_store {

CommandResult secure_get(const std::string&) { return CommandResult::success(nullptr); }
CommandResult secure_set(const std::string&, const std::string&) { return CommandResult::failure("keyring not available"); }
CommandResult secure_delete(const std::string&) { return CommandResult::success(nullptr); }

}  // namespace tamrel::secure_store
