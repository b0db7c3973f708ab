// Phone numbers are kept in E.164 form and shown in the Turkish national form.

const TURKISH_E164 = /^\+90(\d{3})(\d{3})(\d{2})(\d{2})$/;

/** Any typed form of a phone number to E.164 ("+" and 8 to 15 digits), or null. */
export function normalizePhone(text: string | null | undefined): string | null {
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

/** "+905321112233" to "0532 111 22 33"; anything else comes back unchanged. */
export function formatPhone(e164: string): string {
  const match = TURKISH_E164.exec(e164);
  return match ? `0${match[1]} ${match[2]} ${match[3]} ${match[4]}` : e164;
}
