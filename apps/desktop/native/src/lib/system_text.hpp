#pragma once
// The system's text of an error number, safe on any thread (strerror is not).

#include <string>

namespace tamrel {

std::string system_text(int code);

}  // namespace tamrel
