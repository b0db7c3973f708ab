// The lines of one sale: stock devices (one unit each, with a warranty) and counted
// products (a quantity up to what the branch holds), their total and warnings.
import { longDate } from "../../domain/dates";
import { amountToInput, formatMoney, parseMoney } from "../../domain/money";
import type { SaleLineBody } from "../../records/deals/api";
import type { WarrantyDays } from "./saleWarrantyMemory";
import { basketTexts as T } from "./texts";

export interface SimFacts {
  daysLeft: number;
  unknown: boolean;
}

export interface DeviceBasketLine {
  kind: "device";
  id: string;
  label: string;
  /** The price as typed. */
  price: string;
  cost: number | null;
  minPrice: number | null;
  ident: string | null;
  sim: SimFacts | null;
  simLock: { until: string | null } | null;
  warrantyDays: WarrantyDays;
}

export interface ProductBasketLine {
  kind: "product";
  id: string;
  label: string;
  price: string;
  cost: number | null;
  minPrice: number | null;
  qty: number;
  /** The units the sale's branch holds. */
  max: number;
}

export type BasketLine = DeviceBasketLine | ProductBasketLine;

/** What a device line is made of: a stock list row or the device of its detail. */
export interface DeviceForBasket {
  id: string;
  device: string;
  listPrice: number | null;
  cost: number | null;
  minPrice: number | null;
  identifiers: readonly { value: string }[];
  sim?: SimFacts | null;
  simLock?: { until: string | null } | null;
}

/** What a product line is made of: a product row asked with the branch (`units` = its level there). */
export interface ProductForBasket {
  id: string;
  name: string;
  listPrice: number | null;
  avgCost: number | null;
  minPrice: number | null;
  units: number;
}

export function deviceLine(device: DeviceForBasket, warrantyDays: WarrantyDays): DeviceBasketLine {
  return {
    kind: "device",
    id: device.id,
    label: device.device,
    price: amountToInput(device.listPrice),
    cost: device.cost,
    minPrice: device.minPrice,
    ident: device.identifiers[0]?.value ?? null,
    sim: device.sim ?? null,
    simLock: device.simLock ?? null,
    warrantyDays,
  };
}

export function productLine(product: ProductForBasket): ProductBasketLine {
  return {
    kind: "product",
    id: product.id,
    label: product.name,
    price: amountToInput(product.listPrice),
    cost: product.avgCost,
    minPrice: product.minPrice,
    qty: 1,
    max: product.units,
  };
}

/** A device already in the basket stays as it is; a new one is appended. */
export function addDevice(
  lines: readonly BasketLine[],
  device: DeviceForBasket,
  warrantyDays: WarrantyDays,
): BasketLine[] {
  if (lines.some((l) => l.kind === "device" && l.id === device.id)) return [...lines];
  return [...lines, deviceLine(device, warrantyDays)];
}

/**
 * A product already in the basket gets one more unit, never above what the branch
 * holds; a new one is appended with one unit. A product the branch does not hold
 * is not added.
 */
export function addProduct(lines: readonly BasketLine[], product: ProductForBasket): BasketLine[] {
  const index = lines.findIndex((l) => l.kind === "product" && l.id === product.id);
  if (index < 0) return product.units > 0 ? [...lines, productLine(product)] : [...lines];
  return lines.map((line, i) =>
    i === index && line.kind === "product" ? { ...line, qty: Math.min(line.qty + 1, line.max) } : line,
  );
}

const quantityOf = (line: BasketLine) => (line.kind === "product" ? line.qty : 1);

/** A line's amount in kuruş, or null while its price is empty, unreadable or 0. */
export function lineAmount(line: BasketLine): number | null {
  const price = parseMoney(line.price);
  return price === null || price === 0 ? null : price * quantityOf(line);
}

/** The sale's total in kuruş; null for an empty basket or while any price is missing. */
export function basketTotal(lines: readonly BasketLine[]): number | null {
  if (lines.length === 0) return null;
  let total = 0;
  for (const line of lines) {
    const amount = lineAmount(line);
    if (amount === null) return null;
    total += amount;
  }
  return total;
}

export type PriceWarning = "below_cost" | "below_min";

/** Selling below cost loses money; below the minimum only needs a second look. Neither blocks. */
export function priceWarning(line: Pick<BasketLine, "price" | "cost" | "minPrice">): PriceWarning | null {
  const price = parseMoney(line.price);
  if (price === null || price === 0) return null;
  if (line.cost !== null && price < line.cost) return "below_cost";
  if (line.minPrice !== null && price < line.minPrice) return "below_min";
  return null;
}

/** A price text that is there but is not a positive amount. */
export function priceInvalid(text: string): boolean {
  const price = parseMoney(text);
  return text.trim() !== "" && (price === null || price === 0);
}

/** The sale body's lines in basket order, or null while a price is missing. */
export function saleLines(lines: readonly BasketLine[]): SaleLineBody[] | null {
  const body: SaleLineBody[] = [];
  for (const line of lines) {
    const price = parseMoney(line.price);
    if (price === null || price === 0) return null;
    body.push(
      line.kind === "device"
        ? { itemId: line.id, price, warrantyDays: line.warrantyDays }
        : { productId: line.id, quantity: line.qty, price },
    );
  }
  return body;
}

/** Units in the basket, a device counting one. */
export const basketUnits = (lines: readonly BasketLine[]) => lines.reduce((sum, line) => sum + quantityOf(line), 0);

// --- the quantity field ----------------------------------------------------------

/**
 * A typed quantity: digits only, at most `max`. An empty or zero entry stays as
 * typed while the field has the focus (the quantity is left unchanged), so that
 * clearing "1" and typing "5" gives 5.
 */
export function typedQuantity(text: string, max: number): { text: string; qty: number | null } {
  const digits = text.replace(/\D/g, "").replace(/^0+(?=\d)/, "");
  const value = digits === "" ? 0 : Number(digits);
  if (value < 1) return { text: digits, qty: null };
  const qty = Math.min(value, Math.max(1, max));
  return { text: String(qty), qty };
}

/** Leaving the field: an empty or zero entry becomes 1. */
export function settledQuantity(text: string, max: number): number {
  return typedQuantity(text, max).qty ?? 1;
}

// --- what the table shows ----------------------------------------------------------

export function warrantyLabel(days: number): string {
  if (days === 0) return T.warrantyNone;
  if (days === 365) return T.warrantyYear;
  return `${Math.round(days / 30)}${T.monthsSuffix}`;
}

export function simNotice(sim: SimFacts): string {
  const left =
    sim.daysLeft > 0
      ? `~${sim.daysLeft}${sim.unknown ? "+" : ""}${T.simLeftEnd}`
      : sim.unknown
        ? T.simUnknown
        : T.simExpired;
  return `${T.simStart}${left}${T.simEnd}`;
}

export function simLockNotice(simLock: { until: string | null }): string {
  return simLock.until === null ? T.simLockUndated : `${T.simLockStart}${longDate(simLock.until)}${T.simLockEnd}`;
}

export interface LineNote {
  tone: "notice" | "danger";
  text: string;
}

/** The notes under a line, in order, each only when it applies. */
export function lineNotes(line: BasketLine): LineNote[] {
  const notes: LineNote[] = [];
  if (line.kind === "device" && line.sim) notes.push({ tone: "notice", text: simNotice(line.sim) });
  if (line.kind === "device" && line.simLock) notes.push({ tone: "notice", text: simLockNotice(line.simLock) });
  if (priceInvalid(line.price)) notes.push({ tone: "danger", text: T.invalidPrice });
  const warning = priceWarning(line);
  if (warning === "below_cost") notes.push({ tone: "danger", text: T.belowCost });
  if (warning === "below_min" && line.minPrice !== null) {
    notes.push({ tone: "notice", text: `${T.belowMinStart}${formatMoney(line.minPrice)}${T.belowMinEnd}` });
  }
  return notes;
}
