const dayLabel = new Intl.DateTimeFormat("tr-TR", { day: "numeric", month: "short", timeZone: "UTC" });

/** "6 Oca": the day at 12:00 UTC, read in UTC, so any computer names it alike. */
export function dayAndMonth(day: string): string {
  const date = new Date(`${day}T12:00:00Z`);
  return Number.isNaN(date.getTime()) ? day : dayLabel.format(date);
}
