// Foreign IMEI registration and foreign-SIM windows, and the combined registry
// result of a device.

import { DAY_MS, isCalendarDay } from "./dates";
import type { RegistryResult } from "./vocabulary";

/** One IMEI of a device as the API sends it. */
export interface ImeiRecord {
  registered?: boolean;
  registeredAt?: string | null;
  simSince?: string | null;
  simUnknown?: boolean;
}

/** A registration lasts three years; one made on 29 February ends on 1 March. */
export function registrationEnd(day: string): string | null {
  if (!isCalendarDay(day)) return null;
  const [year, month, date] = day.split("-");
  const endYear = String(Number(year) + 3).padStart(4, "0");
  return month === "02" && date === "29" ? `${endYear}-03-01` : `${endYear}-${month}-${date}`;
}

/** null: not registered; `until` null: registered with no known end. */
export type RegistrationState = { until: string | null } | null;

export function registrationUntil(records: readonly ImeiRecord[], today: string): RegistrationState {
  let openEnded = false;
  let latest: string | null = null;
  for (const record of records) {
    if (!record.registered) continue;
    if (!record.registeredAt) {
      openEnded = true;
      continue;
    }
    const end = registrationEnd(record.registeredAt);
    // On the end day itself the registration no longer counts.
    if (end && end > today && (latest === null || end > latest)) latest = end;
  }
  if (openEnded) return { until: null };
  return latest ? { until: latest } : null;
}

const SIM_WINDOW_DAYS = 120;

/** Days left of the foreign-SIM window; below 0 once it has passed; null when the start is unknown. */
export function simDaysLeft(record: ImeiRecord, today: string): number | null {
  if (record.simUnknown) return null;
  if (!record.simSince) return SIM_WINDOW_DAYS;
  const start = Date.parse(record.simSince);
  const now = Date.parse(today);
  if (Number.isNaN(start) || Number.isNaN(now)) return null;
  return SIM_WINDOW_DAYS - Math.round((now - start) / DAY_MS);
}

/** Stolen if any entry is, else unregistered if any is, else the first entry's result. */
export function worstRegistryResult(results: readonly (RegistryResult | null)[]): RegistryResult | null {
  if (results.includes("stolen")) return "stolen";
  if (results.includes("unregistered")) return "unregistered";
  return results.length > 0 ? results[0] : null;
}
