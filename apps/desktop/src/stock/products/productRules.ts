// The product form's checks and bodies, the stock adjustment's value and branch,
// and the list's rules for the Enter lookup and the new-product entry.
import { parseMoney } from "../../domain/money";
import type { Branch } from "../../data/account";
import type { ProductCategory, StockAdjustmentMode } from "../../domain/vocabulary";
import type { OpeningEntry, ProductFields, StockLevel } from "./api";
import { adjustTexts, productFormTexts } from "./texts";

// --- list ------------------------------------------------------------------------

/** Enter looks a barcode up only for four or more characters without white space. */
export const isBarcodeLookup = (text: string) => {
  const term = text.trim();
  return term.length >= 4 && !/\s/.test(term);
};

/** Six or more digits and nothing else read as a scanned barcode. */
export const looksLikeBarcode = (text: string) => /^\d{6,}$/.test(text.trim());

/** What the new-product entry hands the form: a barcode for scanned digits, else a name. */
export function newProductInitial(search: string): { barcode: string } | { name: string } {
  const text = search.trim();
  return looksLikeBarcode(text) ? { barcode: text } : { name: text };
}

// --- product form ----------------------------------------------------------------

export interface ProductFormInput {
  name: string;
  barcode: string;
  category: ProductCategory;
  listPrice: string;
  minPrice: string;
  description: string;
  /** Opening quantity text per branch id (new products only). */
  quantities: Record<string, string>;
  unitCost: string;
}

/** The branches a new product's opening stock may go to. */
export function openingBranches(branches: readonly Branch[], chosen: Branch | null): Branch[] {
  const usable = (b: Branch) => !b.locked && !b.closed;
  if (chosen) return usable(chosen) ? [chosen] : [];
  return branches.filter(usable);
}

export type ProductFormResult = { fields: ProductFields; opening: OpeningEntry[] } | { error: string };

const MAX_QUANTITY = 100_000;

/** The form's checks in order; the body's fields and the opening entries that remain. */
export function readProductForm(input: ProductFormInput, opening: readonly Branch[]): ProductFormResult {
  const listPrice = parseMoney(input.listPrice);
  const minText = input.minPrice.trim();
  const costText = input.unitCost.trim();
  const minPrice = minText === "" ? null : parseMoney(minText);
  const unitCost = costText === "" ? null : parseMoney(costText);
  if (listPrice === null || (minText !== "" && minPrice === null) || (costText !== "" && unitCost === null)) {
    return { error: productFormTexts.badAmount };
  }
  const entries: OpeningEntry[] = [];
  for (const branch of opening) {
    const text = (input.quantities[branch.id] ?? "").trim();
    const quantity = text === "" ? 0 : /^\d+$/.test(text) ? Number(text) : NaN;
    if (!Number.isSafeInteger(quantity) || quantity > MAX_QUANTITY) return { error: productFormTexts.badQuantity };
    if (quantity > 0) entries.push({ branchId: branch.id, quantity, unitCost: 0 });
  }
  if (entries.length > 0 && unitCost === null) return { error: productFormTexts.needCost };
  const description = input.description.trim();
  const barcode = input.barcode.trim();
  return {
    fields: {
      name: input.name.trim(),
      description: description === "" ? null : description,
      category: input.category,
      barcode: barcode === "" ? null : barcode,
      listPrice,
      minPrice,
    },
    opening: entries.map((entry) => ({ ...entry, unitCost: unitCost ?? 0 })),
  };
}

// --- stock adjustment ------------------------------------------------------------

/** A sign, digits, and optionally a comma or point followed by zeros: nothing else is a count. */
const WHOLE_NUMBER = /^[+-]?\d+(?:[.,]0*)?$/;

/** The adjustment value, or null when it is not valid for the mode. */
export function readAdjustValue(text: string, mode: StockAdjustmentMode): number | null {
  const trimmed = text.trim();
  if (!WHOLE_NUMBER.test(trimmed)) return null;
  const value = Number(trimmed.replace(",", ".")) + 0;
  if (!Number.isSafeInteger(value) || Math.abs(value) > MAX_QUANTITY) return null;
  if (mode === "count" ? value < 0 : value === 0) return null;
  return value;
}

/** The error under the value field: none while empty or a lone minus sign. */
export function adjustValueError(text: string, mode: StockAdjustmentMode): string | null {
  const trimmed = text.trim();
  if (trimmed === "" || trimmed === "-" || readAdjustValue(trimmed, mode) !== null) return null;
  return mode === "count" ? adjustTexts.countInvalid : adjustTexts.deltaInvalid;
}

export interface AdjustBranchOption {
  id: string;
  name: string;
}

/**
 * The branches an adjustment may name: the product's levels, then the other open
 * branches (a count may start a level where there is none); locked and closed
 * branches take no stock.
 */
export function adjustBranchOptions(levels: readonly StockLevel[], branches: readonly Branch[]): AdjustBranchOption[] {
  const open = branches.filter((b) => !b.locked && !b.closed);
  const isOpen = (id: string) => open.some((b) => b.id === id);
  const fromLevels = levels.filter((l) => isOpen(l.branchId)).map((l) => ({ id: l.branchId, name: l.branch }));
  const others = open.filter((b) => !levels.some((l) => l.branchId === b.id)).map((b) => ({ id: b.id, name: b.name }));
  return [...fromLevels, ...others];
}

/** Starts at the sidebar's branch, else the first level's; none when neither can take stock. */
export function startingAdjustBranch(
  options: readonly AdjustBranchOption[],
  levels: readonly StockLevel[],
  chosen: string | null,
): string | null {
  for (const id of [chosen, levels[0]?.branchId]) if (id && options.some((o) => o.id === id)) return id;
  return options.length === 1 ? options[0].id : null;
}
