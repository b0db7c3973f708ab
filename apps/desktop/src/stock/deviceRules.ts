// What the device detail reads out of the answer: the SIM chip, each IMEI's
// registration or SIM window, the identifiers' keys, and the history's order and
// the voids it offers.
import { longDate } from "../domain/dates";
import { registrationEnd, simDaysLeft } from "../domain/devices";
import type { AlertTone } from "../ui/pieces";
import type { Item, ItemDetail, ItemIdentifier, PurchaseEntry, RepairEntry, SaleEntry, SimSummary } from "./api";
import { detailTexts, simTexts } from "./texts";

export function simChip(sim: SimSummary): { label: string; tone?: AlertTone } {
  const label =
    sim.daysLeft > 0
      ? `${detailTexts.simLeft}${sim.daysLeft}${sim.unknown ? "+" : ""}${detailTexts.simDays}`
      : sim.unknown
        ? detailTexts.simUnknown
        : detailTexts.simClosed;
  if (sim.daysLeft <= 0 && !sim.unknown) return { label, tone: "danger" };
  if (sim.daysLeft <= 30) return { label, tone: "payable" };
  return { label };
}

/** "IMEI 1" and "IMEI 2" by place among two IMEIs, "IMEI" for a single one, "Seri no" for the serial. */
export function identifierKeys(identifiers: readonly Pick<ItemIdentifier, "kind">[]): string[] {
  const imeiCount = identifiers.filter((i) => i.kind === "imei").length;
  let place = 0;
  return identifiers.map((identifier) => {
    if (identifier.kind === "serial") return detailTexts.serial;
    place += 1;
    return imeiCount > 1 ? `${detailTexts.imei} ${place}` : detailTexts.imei;
  });
}

/** One IMEI's line: its registration while it binds, else its Turkish-SIM window. */
export function simStatusText(record: ItemIdentifier, today: string): string {
  if (record.registered) {
    if (!record.registeredAt) return simTexts.registeredUndated;
    const end = registrationEnd(record.registeredAt);
    if (!end) return simTexts.registeredUndated;
    return end <= today
      ? simTexts.registeredFree
      : `${simTexts.registeredUntilBefore}${longDate(end)}${simTexts.registeredUntilAfter}`;
  }
  if (record.simUnknown) return simTexts.unknown;
  if (!record.simSince) return `${simTexts.unusedBefore}120${simTexts.unusedAfter}`;
  const left = simDaysLeft(record, today);
  if (left === null) return simTexts.unknown;
  return left > 0 ? `${simTexts.leftBefore}${left}${simTexts.leftAfter}` : simTexts.expired;
}

export type HistoryEntry =
  | { kind: "sale"; at: number; entry: SaleEntry }
  | { kind: "purchase"; at: number; entry: PurchaseEntry }
  | { kind: "repair"; at: number; entry: RepairEntry };

/** Sales, purchases and repairs, latest first by instant, so differing time offsets sort right. */
export function historyEntries(detail: Pick<ItemDetail, "sales" | "purchases" | "repairs">): HistoryEntry[] {
  const at = (text: string) => {
    const time = Date.parse(text);
    return Number.isNaN(time) ? -Infinity : time;
  };
  const entries: HistoryEntry[] = [
    ...detail.sales.map((entry) => ({ kind: "sale" as const, at: at(entry.createdAt), entry })),
    ...detail.purchases.map((entry) => ({ kind: "purchase" as const, at: at(entry.createdAt), entry })),
    ...detail.repairs.map((entry) => ({ kind: "repair" as const, at: at(entry.createdAt), entry })),
  ];
  return entries.sort((a, b) => b.at - a.at);
}

/** The sale void only on the latest live sale of a sold device; the purchase void only on the latest live purchase of one in stock. */
export function voidOffers(detail: {
  item: Pick<Item, "ownership">;
  sales: readonly SaleEntry[];
  purchases: readonly PurchaseEntry[];
}) {
  return {
    saleId: detail.item.ownership === "sold" ? (detail.sales.find((s) => !s.voidedAt)?.id ?? null) : null,
    purchaseId: detail.item.ownership === "stock" ? (detail.purchases.find((p) => !p.voidedAt)?.id ?? null) : null,
  };
}
