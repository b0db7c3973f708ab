// Device identifiers, identity numbers, pattern locks and names.

export function digitsOnly(text: string): string {
  return text.replace(/[^0-9]/g, "");
}

export function normalizeSerial(text: string): string {
  return text.replace(/\s+/g, "").toUpperCase();
}

function passesLuhn(digits: string): boolean {
  let sum = 0;
  for (let i = 0; i < digits.length; i += 1) {
    let digit = Number(digits[digits.length - 1 - i]);
    if (i % 2 === 1) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
  }
  return sum % 10 === 0;
}

/** Exactly 15 digits that pass the Luhn check. */
export function isValidImei(text: string): boolean {
  return /^\d{15}$/.test(text) && passesLuhn(text);
}

/**
 * The IMEIs in a scanned or typed text, in order and without repeats. Digit
 * runs are taken whole, so a 16-digit run is no IMEI even when it starts with one.
 */
export function extractImei(text: string): string[] {
  const found: string[] = [];
  for (const piece of text.split(/\D+/)) {
    if (isValidImei(piece) && !found.includes(piece)) found.push(piece);
  }
  return found;
}

/** Turkish identity number: 11 digits, no leading 0, two check digits. */
export function isValidNationalId(text: string): boolean {
  if (!/^[1-9]\d{10}$/.test(text)) return false;
  const d = Array.from(text, Number);
  const odd = d[0] + d[2] + d[4] + d[6] + d[8];
  const even = d[1] + d[3] + d[5] + d[7];
  const tenth = (((7 * odd - even) % 10) + 10) % 10;
  const firstTenSum = d.slice(0, 10).reduce((sum, digit) => sum + digit, 0);
  return d[9] === tenth && d[10] === firstTenSum % 10;
}

/** A pattern lock as dots 1-9 joined by hyphens: at least 4, none twice ("1-2-3-6"). */
export function isValidPattern(text: string): boolean {
  const parts = text.split("-");
  return parts.length >= 4 && parts.every((part) => /^[1-9]$/.test(part)) && new Set(parts).size === parts.length;
}

/** Upper-cases the first letter of every word with Turkish rules (i → İ); the rest stays as typed. */
export function titleCaseName(text: string): string {
  let result = "";
  let atWordStart = true;
  for (const char of text) {
    const blank = /\s/.test(char);
    result += atWordStart && !blank ? char.toLocaleUpperCase("tr-TR") : char;
    atWordStart = blank;
  }
  return result;
}
