// The stand-in's clock: the real time, or the instant tests fix in /__test/config
// (`now`), read the way the shops count days, weeks and hours (Europe/Istanbul).

export const SHOP_ZONE = "Europe/Istanbul";
export const DAY_MS = 86_400_000;

/** Now: the configured instant when one is set, else the real time. */
export function nowOf(state) {
  const fixed = state?.config?.now;
  if (typeof fixed === "string" || typeof fixed === "number") {
    const date = new Date(fixed);
    if (!Number.isNaN(date.getTime())) return date;
  }
  return new Date();
}

const dayFormat = new Intl.DateTimeFormat("en-CA", { timeZone: SHOP_ZONE, year: "numeric", month: "2-digit", day: "2-digit" });
const partsFormat = new Intl.DateTimeFormat("en-GB", { timeZone: SHOP_ZONE, weekday: "short", hour: "2-digit", hourCycle: "h23" });

/** The Istanbul calendar day (YYYY-MM-DD) of an instant. */
export function istanbulDay(instant = new Date()) {
  return dayFormat.format(instant instanceof Date ? instant : new Date(instant));
}

/** Today in Istanbul by the stand-in's clock; a fixed `today` counts when no instant is fixed. */
export function todayOf(state) {
  const fixed = state?.config?.today;
  if (!state?.config?.now && typeof fixed === "string" && /^\d{4}-\d{2}-\d{2}$/.test(fixed)) return fixed;
  return istanbulDay(nowOf(state));
}

const weekdays = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];

/** Monday-first weekday index (0–6) and hour (0–23) of an instant in Istanbul. */
export function weekdayHour(instant) {
  const parts = Object.fromEntries(partsFormat.formatToParts(instant instanceof Date ? instant : new Date(instant)).map((p) => [p.type, p.value]));
  return { weekday: weekdays.indexOf(parts.weekday), hour: Number(parts.hour) % 24 };
}

/** The day `days` after `day` (negative goes back). */
export function addDays(day, days) {
  return new Date(Date.parse(`${day}T00:00:00Z`) + days * DAY_MS).toISOString().slice(0, 10);
}

export function daysBetween(from, to) {
  return Math.round((Date.parse(`${to}T00:00:00Z`) - Date.parse(`${from}T00:00:00Z`)) / DAY_MS);
}

/** Monday of the day's week. */
export function mondayOf(day) {
  const weekday = (new Date(`${day}T12:00:00Z`).getUTCDay() + 6) % 7;
  return addDays(day, -weekday);
}

/** The first day of the month `months` after the day's month (negative goes back). */
export function monthStart(day, months = 0) {
  const [y, m] = day.split("-").map(Number);
  const date = new Date(Date.UTC(y, m - 1 + months, 1));
  return date.toISOString().slice(0, 10);
}

/** An Istanbul wall-clock time of a day as an ISO instant (Istanbul keeps UTC+3 all year). */
export function istanbulInstant(day, hour = 12, minute = 0) {
  return new Date(Date.parse(`${day}T00:00:00+03:00`) + (hour * 60 + minute) * 60_000).toISOString();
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

/** Records of another family's store, whether it is a Map, an array, an object of records or missing. */
export function recordsOf(store) {
  if (!store) return [];
  if (store instanceof Map) return [...store.values()];
  if (Array.isArray(store)) return store;
  if (typeof store === "object") return Object.values(store).filter((v) => v && typeof v === "object" && "id" in v);
  return [];
}
