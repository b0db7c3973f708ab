// Money is an integer number of kuruş everywhere. These read what a person
// types in Turkish ("1.250,75") and write amounts back out ("₺1.250,75").

const DOT_DECIMAL = /^\d+\.\d{1,2}$/;
const PLAIN_AMOUNT = /^(\d+)(?:\.(\d{1,2}))?$/;

/** Typed Turkish text to kuruş, or null when it cannot be read. */
export function parseMoney(text: string | null | undefined): number | null {
  if (typeof text !== "string") return null;
  const trimmed = text.trim();
  // "12.5" is a decimal point; otherwise dots group thousands and the comma is decimal.
  const normalised =
    !trimmed.includes(",") && DOT_DECIMAL.test(trimmed) ? trimmed : trimmed.replace(/\./g, "").replace(",", ".");
  const match = PLAIN_AMOUNT.exec(normalised);
  if (!match) return null;
  const lira = Number(match[1]);
  const kurus = Number(((match[2] ?? "") + "00").slice(0, 2));
  const amount = lira * 100 + kurus;
  return Number.isSafeInteger(amount) ? amount : null;
}

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ".");
}

function splitKurus(amount: number): { sign: string; lira: string; kurus: number } {
  const whole = Math.round(amount);
  const abs = Math.abs(whole);
  return { sign: whole < 0 ? "-" : "", lira: String(Math.floor(abs / 100)), kurus: abs % 100 };
}

/** Kuruş to display text: "₺1.234,56", "₺1.000", "₺-1,50". */
export function formatMoney(amount: number): string {
  if (!Number.isFinite(amount)) return "";
  const { sign, lira, kurus } = splitKurus(amount);
  const decimals = kurus === 0 ? "" : "," + String(kurus).padStart(2, "0");
  return `₺${sign}${groupThousands(lira)}${decimals}`;
}

/** A gain or loss with its sign: "+₺250", "−₺250" (U+2212); nothing is simply "₺0". */
export function signedMoney(amount: number): string {
  const shown = formatMoney(Math.abs(amount));
  if (Math.round(amount) === 0) return shown;
  return `${amount > 0 ? "+" : "\u2212"}${shown}`;
}

/**
 * Kuruş to the text an amount input is prefilled with: decimal comma, no
 * thousands separator, no trailing zeros ("12,5", "12", "0,05"). None and 0
 * give the empty text.
 */
export function amountToInput(amount: number | null | undefined): string {
  if (amount == null || !Number.isFinite(amount) || amount === 0) return "";
  const { sign, lira, kurus } = splitKurus(amount);
  if (kurus === 0) return sign + lira;
  return `${sign}${lira},${String(kurus).padStart(2, "0").replace(/0$/, "")}`;
}

/** b minus a, or null when either is missing (expected profit = list price minus cost). */
export function optionalDifference(a: number | null | undefined, b: number | null | undefined): number | null {
  return a == null || b == null ? null : b - a;
}
