#pragma once
// Named texts kept in the user's keyring (service app.tamrel.desktop), cut into
// pieces of at most 1,200 bytes with a head item holding the count.

#include "lib/command_result.hpp"

#include <string>

namespace tamrel::secure_store {

CommandResult secure_get(const std::string& key);
CommandResult secure_set(const std::string& key, const std::string& value);
CommandResult secure_delete(const std::string& key);

}  // namespace tamrel::secure_store
