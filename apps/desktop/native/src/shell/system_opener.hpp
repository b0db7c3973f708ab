#pragma once
// The desktop's opener: the default handler of a URL, and the file manager.

#include "shell/services.hpp"

namespace tamrel::shell {

class SystemOpener : public Opener {
 public:
  Result<void> open_uri(const std::string& uri) override;
  // org.freedesktop.FileManager1.ShowItems, else the first file's folder opens.
  Result<void> reveal(const std::vector<std::string>& paths) override;
};

}  // namespace tamrel::shell
