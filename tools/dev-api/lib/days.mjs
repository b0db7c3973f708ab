// Calendar days as the shops count them: Istanbul's day, or the day tests fix in
// /__test/config (`today`, or the instant `now`), so that SIM windows and
// registrations read alike on both sides of a test; search folding and seed ids.

// The calendar itself is the stand-in's clock's, so a fixed instant moves these days too.
export { addDays, daysBetween, istanbulDay, seededRandom, todayOf } from "./clock.mjs";

/** A registration binds for three years; one made on 29 February ends on 1 March. */
export function registrationEnd(day) {
  const [year, month, date] = day.split("-");
  const endYear = String(Number(year) + 3).padStart(4, "0");
  return month === "02" && date === "29" ? `${endYear}-03-01` : `${endYear}-${month}-${date}`;
}

/** Search folding: case-insensitive, İ and ı read as i. */
export function foldText(text) {
  return String(text ?? "").replace(/[İIı]/g, "i").toLowerCase();
}

/** Deterministic UUIDs for seeded records: a family prefix (8 hex digits) and a counter. */
export function seededId(prefix, n) {
  return `${prefix}-0000-4000-8000-${n.toString(16).padStart(12, "0")}`;
}
