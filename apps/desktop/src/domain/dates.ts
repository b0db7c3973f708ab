// Calendar days are "YYYY-MM-DD" texts, instants ISO-8601 texts. Two notions
// of today exist: the shop's (Europe/Istanbul) for due lists, warranty ends
// and money entries, and the computer's own calendar for pickers and presets.
// Everything shown is written the Turkish way for Europe/Istanbul.

export const DAY_MS = 86_400_000;
export const SHOP_TIME_ZONE = "Europe/Istanbul";

const DAY_TEXT = /^\d{4}-\d{2}-\d{2}$/;

export type Instant = Date | string | number;

function toDate(instant: Instant): Date | null {
  const date = instant instanceof Date ? instant : new Date(instant);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** A bare day is read as noon UTC so that it shows as the same day in Istanbul. */
function readDayOrInstant(value: Instant): Date | null {
  if (typeof value === "string" && DAY_TEXT.test(value)) return toDate(`${value}T12:00:00Z`);
  return toDate(value);
}

function pad2(value: number): string {
  return String(value).padStart(2, "0");
}

const istanbulParts = new Intl.DateTimeFormat("en-US", {
  timeZone: SHOP_TIME_ZONE,
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

function partsInIstanbul(date: Date): Record<string, string> {
  const parts: Record<string, string> = {};
  for (const part of istanbulParts.formatToParts(date)) parts[part.type] = part.value;
  return parts;
}

/** The day of an instant (default now) in Europe/Istanbul; "" for an unreadable instant. */
export function istanbulDay(instant: Instant = new Date()): string {
  const date = toDate(instant);
  if (!date) return "";
  const { year, month, day } = partsInIstanbul(date);
  return `${year}-${month}-${day}`;
}

/** The day on the computer's calendar that lies `offset` days after the base day. */
export function localDay(offset = 0, base: Date = new Date()): string {
  const date = new Date(base.getFullYear(), base.getMonth(), base.getDate() + offset);
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

function turkishFormat(options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat("tr-TR", { timeZone: SHOP_TIME_ZONE, ...options });
}

const shortDateFormat = turkishFormat({ day: "numeric", month: "short" });
const longDateFormat = turkishFormat({ day: "numeric", month: "short", year: "numeric" });
const weekdayDateFormat = turkishFormat({ day: "numeric", month: "short", weekday: "short" });

function clock(date: Date): string {
  const { hour, minute } = partsInIstanbul(date);
  return `${hour}:${minute}`;
}

function formatWith(format: Intl.DateTimeFormat, date: Date | null): string {
  return date ? format.format(date) : "";
}

/** "6 Oca". Unreadable values give "". */
export function shortDate(value: Instant): string {
  return formatWith(shortDateFormat, readDayOrInstant(value));
}

/** "6 Oca 2025". */
export function longDate(value: Instant): string {
  return formatWith(longDateFormat, readDayOrInstant(value));
}

/** "6 Oca 14:30". */
export function dateTime(instant: Instant): string {
  const date = toDate(instant);
  return date ? `${shortDateFormat.format(date)} ${clock(date)}` : "";
}

/** "6 Oca 2025 14:30". */
export function longDateTime(instant: Instant): string {
  const date = toDate(instant);
  return date ? `${longDateFormat.format(date)} ${clock(date)}` : "";
}

/** "6 Oca Pzt 14:30". */
export function weekdayDateTime(instant: Instant): string {
  const date = toDate(instant);
  return date ? `${weekdayDateFormat.format(date)} ${clock(date)}` : "";
}

/** "6 Oca Pzt". */
export function weekdayDate(instant: Instant): string {
  return formatWith(weekdayDateFormat, toDate(instant));
}

/** A promised time: the start, and with an end " – " and the end; all-day promises carry no clock. */
export function promisedWindow(start: Instant, end?: Instant | null, allDay = false): string {
  const write = allDay ? weekdayDate : weekdayDateTime;
  return end == null || end === "" ? write(start) : `${write(start)} – ${write(end)}`;
}

/** "6 Oca 2025" for an instant, with no special reading of bare days. */
export function instantDate(instant: Instant): string {
  return formatWith(longDateFormat, toDate(instant));
}

/** True for a "YYYY-MM-DD" text naming a day that exists in the Gregorian calendar. */
export function isCalendarDay(text: string): boolean {
  if (!DAY_TEXT.test(text)) return false;
  const [year, month, day] = text.split("-").map(Number);
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}
