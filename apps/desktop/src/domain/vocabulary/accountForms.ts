// Messages of the account forms (sign-up, password reset, profile, password change).
export const accountFormTexts = {
  invalidName: "Adınızı ve soyadınızı girin.",
  invalidEmail: "Geçerli bir e-posta adresi girin.",
  weakPassword: "Şifre en az 8 karakter olmalı.",
  passwordMismatch: "Şifreler eşleşmiyor.",
  invalidPhone: "Geçerli bir telefon numarası girin (ör. 0532 111 22 33).",
  codeInvalid: "Kod geçersiz ya da süresi dolmuş.",
  confirmationRequired: "Hesap açıldı. E-postanıza gelen bağlantıyla adresinizi doğrulayın, sonra giriş yapın.",
} as const;
