// Calendar days as the shops count them: Istanbul's day, or the day tests fix in
// /__test/config (`today`), so that SIM windows and registrations read alike on
// both sides of a test.

const DAY_MS = 86_400_000;
const dayPattern = /^\d{4}-\d{2}-\d{2}$/;

const istanbulDays = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Istanbul", year: "numeric", month: "2-digit", day: "2-digit" });

export function istanbulDay(instant = new Date()) {
  return istanbulDays.format(instant);
}

/** Today for the shop's rules: the configured test day when set, else Istanbul's. */
export function todayOf(state) {
  const fixed = state.config?.today;
  return typeof fixed === "string" && dayPattern.test(fixed) ? fixed : istanbulDay();
}

/** The day `days` after `day` (negative goes back). */
export function addDays(day, days) {
  return new Date(Date.parse(`${day}T00:00:00Z`) + days * DAY_MS).toISOString().slice(0, 10);
}

export function daysBetween(from, to) {
  return Math.round((Date.parse(`${to}T00:00:00Z`) - Date.parse(`${from}T00:00:00Z`)) / DAY_MS);
}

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

/** A deterministic pseudo-random generator (mulberry32) for seeds. */
export function seededRandom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Deterministic UUIDs for seeded records: a family prefix (8 hex digits) and a counter. */
export function seededId(prefix, n) {
  return `${prefix}-0000-4000-8000-${n.toString(16).padStart(12, "0")}`;
}
