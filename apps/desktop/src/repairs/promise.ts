// The promised time on the computer's own calendar and clock: quick days, a timed
// or day-only promise, a window. A promise is kept as the UTC instant of that
// local day and time.
import { localDay } from "../domain/dates";
import type { RepairForm } from "./formModel";

/** A day-only promise stands at noon; a timed one starts at 18:00. */
export const DAY_ONLY_TIME = "12:00";
export const TIMED_DEFAULT = "18:00";
export const TIME_PRESETS = ["10:00", "12:00", "15:00", "18:00", "20:00"] as const;
export const QUICK_DAY_OFFSETS = [0, 1, 3] as const;

export type PromiseFields = Pick<RepairForm, "promisedAt" | "promisedUntil" | "promisedAllDay" | "deliveryRange">;

/** The UTC instant of a local day ("YYYY-MM-DD") at a local time ("HH:MM"). */
export function instantAt(day: string, time: string): string {
  const [year, month, date] = day.split("-").map(Number);
  const [hour, minute] = time.split(":").map(Number);
  return new Date(year, month - 1, date, hour, minute).toISOString();
}

/** The local day of an instant. */
export function dayOf(instant: string): string {
  return localDay(0, new Date(instant));
}

export function timeOf(instant: string): string {
  const date = new Date(instant);
  return `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;
}

export const defaultTime = (timed: boolean) => (timed ? TIMED_DEFAULT : DAY_ONLY_TIME);

/** "Saat belirt": a timed promise moves to 18:00 of its days, a day-only one to 12:00. */
export function setTimed(promise: PromiseFields, timed: boolean): PromiseFields {
  const time = defaultTime(timed);
  const move = (instant: string | null) => (instant ? instantAt(dayOf(instant), time) : null);
  return {
    ...promise,
    promisedAllDay: !timed,
    promisedAt: move(promise.promisedAt),
    promisedUntil: move(promise.promisedUntil),
  };
}

/** "Aralık olarak gir": on keeps the end; off removes it. */
export function setWindow(promise: PromiseFields, on: boolean): PromiseFields {
  return { ...promise, deliveryRange: on, promisedUntil: on ? promise.promisedUntil : null };
}

/** A quick-day chip: pressed again it removes the promise; else the start moves to that day. */
export function pressQuickDay(promise: PromiseFields, day: string): PromiseFields {
  if (promise.promisedAt && dayOf(promise.promisedAt) === day)
    return { ...promise, promisedAt: null, promisedUntil: null };
  const time =
    promise.promisedAt && !promise.promisedAllDay ? timeOf(promise.promisedAt) : defaultTime(!promise.promisedAllDay);
  return { ...promise, promisedAt: instantAt(day, time) };
}

const longDayFormat = new Intl.DateTimeFormat("tr-TR", { weekday: "long", day: "numeric", month: "long" });

/** "Pazartesi 6 Ocak", and " · 18:00" for a timed promise. */
export function longPromiseText(instant: string, timed: boolean): string {
  const parts: Record<string, string> = {};
  for (const part of longDayFormat.formatToParts(new Date(instant))) parts[part.type] = part.value;
  const day = `${parts.weekday} ${parts.day} ${parts.month}`;
  return timed ? `${day} · ${timeOf(instant)}` : day;
}
