#pragma once
// The system's text of an error number, safe on any thread (strerror is not).

#include <string.h>

#include <string>

namespace tamrel::updater {

inline std::string system_text(int code) {
  char buffer[256];
  return ::strerror_r(code, buffer, sizeof buffer);  // the GNU form: the text, in buffer or static
}

}  // namespace tamrel::updater
