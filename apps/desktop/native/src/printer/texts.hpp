#pragma once
// The Turkish sentences the printing code answers with; the page shows them as they are.

#include <string_view>

namespace tamrel::printer::texts {

inline constexpr std::string_view kPaused =
    "Yazıcı bu bilgisayarda durdurulmuş. Ayarlar → Yazıcılar'dan devam ettirin.";
inline constexpr std::string_view kOffline = "Yazıcı bağlı değil ya da kapalı. Kablosunu ve gücünü kontrol edin.";
inline constexpr std::string_view kTooLarge = "Etiket verisi çok büyük.";
inline constexpr std::string_view kBadName = "Yazıcı adı geçersiz.";
inline constexpr std::string_view kNotPrinted = "Yazıcı etiketi basmadı; iş iptal edildi.";
inline constexpr std::string_view kBadAddress = "Yazıcı adresi geçersiz: ";     // + host
inline constexpr std::string_view kNoAddress = "Yazıcı adresi bulunamadı: ";    // + host
inline constexpr std::string_view kCannotConnect = "Yazıcıya bağlanılamadı (";  // + host + "): " + error
inline constexpr std::string_view kCannotSend = "Yazıcıya gönderilemedi: ";     // + error
inline constexpr std::string_view kLpFailed = "Yazdırılamadı: ";                // + lp's stderr

}  // namespace tamrel::printer::texts
