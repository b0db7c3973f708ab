#include "lib/system_text.hpp"

#include <string.h>

#include <array>

namespace tamrel {

std::string system_text(int code) {
  std::array<char, 256> buffer{};
  return ::strerror_r(code, buffer.data(), buffer.size());  // the GNU form: the text, in buffer or static
}

}  // namespace tamrel
