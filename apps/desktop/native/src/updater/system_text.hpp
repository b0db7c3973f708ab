#pragma once
// The system's text of an error number, safe on any thread: the program's one.

#include "lib/system_text.hpp"

namespace tamrel::updater {

using ::tamrel::system_text;

}  // namespace tamrel::updater
