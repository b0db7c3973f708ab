// Rows of the entry list: the loaded pages in the API's order with a month header
// before each change of month (none when sorted by amount).
import type { MoneyEntrySort } from "../domain/vocabulary";
import type { MoneyEntry, MoneyEntryPage, MonthTotals } from "./moneyData";

export type MoneyListItem =
  { type: "month"; month: string; totals: MonthTotals | null } | { type: "entry"; entry: MoneyEntry };

const monthFormat = new Intl.DateTimeFormat("tr-TR", { month: "long", year: "numeric", timeZone: "UTC" });

/** "Mart 2025" for "2025-03": the month's 15th at 12:00 UTC, read in UTC. */
export function monthName(month: string): string {
  const date = new Date(`${month}-15T12:00:00Z`);
  return Number.isNaN(date.getTime()) ? month : monthFormat.format(date);
}

export function listItems(pages: readonly MoneyEntryPage[], sort: MoneyEntrySort): MoneyListItem[] {
  // A later page's totals for the same month replace an earlier page's.
  const totals = new Map<string, MonthTotals>();
  for (const page of pages) for (const m of page.months ?? []) totals.set(m.month, m);
  const items: MoneyListItem[] = [];
  let previous: string | null = null;
  for (const page of pages) {
    for (const entry of page.entries) {
      const month = entry.occurredOn.slice(0, 7);
      if (sort !== "amountDesc" && month !== previous)
        items.push({ type: "month", month, totals: totals.get(month) ?? null });
      previous = month;
      items.push({ type: "entry", entry });
    }
  }
  return items;
}
