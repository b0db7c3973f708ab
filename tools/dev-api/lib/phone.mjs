// Phone numbers as the API keeps them: E.164. The same rule as the page's
// normalizePhone, so a number typed in the Turkish national form is taken as it is.

/** Any typed form of a phone number to E.164 ("+" and 8 to 15 digits), or null. */
export function normalizePhone(text) {
  if (typeof text !== "string") return null;
  const trimmed = text.trim();
  let digits = trimmed.replace(/\D/g, "");
  if (digits === "") return null;
  if (trimmed.startsWith("+") && !digits.startsWith("90")) {
    return digits.length >= 8 && digits.length <= 15 ? "+" + digits : null;
  }
  if (digits.length === 12 && digits.startsWith("90")) digits = digits.slice(2);
  else if (digits.length === 11 && digits.startsWith("0")) digits = digits.slice(1);
  return /^[2-5]\d{9}$/.test(digits) ? "+90" + digits : null;
}
