// The API's rules for people's data, mirrored from the page's domain rules so
// that the stand-in stores what the real service would: E.164 phones, title-cased
// names, checked national identity numbers, lower-case e-mail addresses.

export { normalizePhone } from "./phone.mjs";

/** Upper-cases the first letter of every word with Turkish rules (i → İ); the rest stays. */
export function titleCaseName(text) {
  return text.replace(/(^|\s)(\S)/gu, (_match, blank, first) => blank + upperFirst(first));
}

// Seeds case thousands of names; the locale-aware upper-casing is the slow part.
const upperCache = new Map();
function upperFirst(char) {
  let upper = upperCache.get(char);
  if (upper === undefined) {
    upper = char.toLocaleUpperCase("tr-TR");
    if (upperCache.size < 10_000) upperCache.set(char, upper);
  }
  return upper;
}

/** Turkish identity number: 11 digits, no leading 0, two check digits. */
export function isValidNationalId(text) {
  if (!/^[1-9]\d{10}$/.test(text)) return false;
  const d = Array.from(text, Number);
  const odd = d[0] + d[2] + d[4] + d[6] + d[8];
  const even = d[1] + d[3] + d[5] + d[7];
  const tenth = (((7 * odd - even) % 10) + 10) % 10;
  const firstTenSum = d.slice(0, 10).reduce((sum, digit) => sum + digit, 0);
  return d[9] === tenth && d[10] === firstTenSum % 10;
}

/** A valid identity number from its first nine digits (the first not 0). */
export function nationalIdFrom(nine) {
  const d = Array.from(nine, Number);
  const odd = d[0] + d[2] + d[4] + d[6] + d[8];
  const even = d[1] + d[3] + d[5] + d[7];
  const tenth = (((7 * odd - even) % 10) + 10) % 10;
  const eleventh = (d.reduce((sum, digit) => sum + digit, 0) + tenth) % 10;
  return `${nine}${tenth}${eleventh}`;
}

const EMAIL = /^[a-z0-9_'+-]+(?:\.[a-z0-9_'+-]+)*(?<!')@(?:[a-z0-9][a-z0-9-]*\.)+[a-z]{2,}$/;

/** Trimmed, lower-cased address of at most 254 characters, or null when unusable. */
export function normalizeEmail(text) {
  if (typeof text !== "string") return null;
  const email = text.trim().toLowerCase();
  return email.length <= 254 && EMAIL.test(email) ? email : null;
}

/** Folds Turkish casing for matching: İ, I, ı and i all read as i. */
export function foldName(text) {
  let folded = foldCache.get(text);
  if (folded === undefined) {
    folded = text.replace(/[İIı]/g, "i").replace(/i\u0307/g, "i").toLocaleLowerCase("tr-TR");
    if (foldCache.size < 20_000) foldCache.set(text, folded);
  }
  return folded;
}
const foldCache = new Map();

export const turkishCollator = new Intl.Collator("tr-TR", { sensitivity: "base" });
