#pragma once
// Where the updater keeps its downloads while it works: a folder of the user's own
// ("tamrel" in the cache folder, else in the runtime folder), never the shared
// /tmp, where another user could plant names the start-up sweep would then delete.

#include "lib/result.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace tamrel::updater {

struct ScratchEnvironment {
  std::optional<std::string> cache_home;   // XDG_CACHE_HOME
  std::optional<std::string> home;         // HOME
  std::optional<std::string> runtime_dir;  // XDG_RUNTIME_DIR, often unset (su, cron, a bare X session)
  static ScratchEnvironment current();
};

// The user's scratch folder, made when missing (mode 0700). Refused when it is not
// a folder of the user's own that only the user may use (a link, another owner).
Result<std::filesystem::path> scratch_folder(const ScratchEnvironment& env);

// Removes what interrupted updates left in the scratch folder ("tamrel-download-…",
// "tamrel-update-…") once older than min_age, so that an update another copy of the
// program is running right now is left alone. Only entries the user owns go; links
// are never followed. Failures are ignored.
void remove_scratch_leftovers(const std::filesystem::path& folder,
                              std::chrono::minutes min_age = std::chrono::minutes(60));

}  // namespace tamrel::updater
