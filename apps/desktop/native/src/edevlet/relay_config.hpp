#pragma once
// Where the IMEI registry lookup may go: the e-Devlet mobile API's IMEI query.
// The page's lookup builds its request URLs on the same host; the two must agree.

#include <string_view>

namespace tamrel::edevlet {

inline constexpr std::string_view kMobileApiHost = "m.turkiye.gov.tr";

// Every relayed URL begins with exactly these bytes (letter case counts).
inline constexpr std::string_view kAllowedPrefix = "https://m.turkiye.gov.tr/api.php?p=imei-sorgulama&";
static_assert(kAllowedPrefix.size() == 50);

}  // namespace tamrel::edevlet
