#pragma once
// A native command's single answer: a JSON value (null when there is none) or one
// error text, which the page receives as the rejection of its call. The value keeps
// its keys in the order they were written (an e-Devlet answer starts with "status").

#include "lib/result.hpp"

#include <nlohmann/json.hpp>

namespace tamrel {

using CommandResult = Result<nlohmann::ordered_json>;

}  // namespace tamrel
