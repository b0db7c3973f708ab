// The product purchase form's lines and arithmetic: what is valid, the total, the
// payments now, and when a seller is needed or the payment is too high.
import { amountToInput, formatMoney, parseMoney } from "../../domain/money";
import { choiceToPayments, type PaymentChoiceState, type PaymentNow } from "../../ui/payment";
import type { StepState, SummaryLine } from "../../ui/StepForm";
import { productPurchaseTexts as T } from "./texts";

export interface PurchaseLine {
  /** The product's id. */
  id: string;
  name: string;
  /** Digits only; may be empty while typing. */
  qty: string;
  /** Unit cost as typed. */
  cost: string;
}

export interface PickedProduct {
  id: string;
  name: string;
  lastCost: number | null;
}

/** A product already on a line gets one more (an empty quantity counts 0); a new one is appended. */
export function addPurchaseProduct(lines: readonly PurchaseLine[], product: PickedProduct): PurchaseLine[] {
  const index = lines.findIndex((line) => line.id === product.id);
  if (index < 0)
    return [...lines, { id: product.id, name: product.name, qty: "1", cost: amountToInput(product.lastCost) }];
  return lines.map((line, i) => (i === index ? { ...line, qty: String(wholeOrZero(line.qty) + 1) } : line));
}

const wholeOrZero = (text: string) => (/^\d+$/.test(text.trim()) ? Number(text.trim()) : 0);

/** A positive whole quantity, or null. */
export const lineQuantity = (line: PurchaseLine) => {
  const qty = wholeOrZero(line.qty);
  return qty > 0 && Number.isSafeInteger(qty) ? qty : null;
};

/** A unit cost above 0, or null. */
export const lineCost = (line: PurchaseLine) => {
  const cost = parseMoney(line.cost);
  return cost !== null && cost > 0 ? cost : null;
};

/** The line's amount, or null while its quantity or cost is missing. */
export function lineAmount(line: PurchaseLine): number | null {
  const qty = lineQuantity(line);
  const cost = lineCost(line);
  return qty !== null && cost !== null ? qty * cost : null;
}

/** A unit cost typed but not a positive amount (an empty one is marked, not explained). */
export const costInvalid = (line: PurchaseLine) => line.cost.trim() !== "" && lineCost(line) === null;

export interface PurchaseState {
  linesValid: boolean;
  total: number;
  /** The payments now; null when an amount does not parse or there is nothing to pay. */
  entries: PaymentNow[] | null;
  paidNow: number;
  sellerNeeded: boolean;
  overpaid: boolean;
}

export function purchaseState(
  lines: readonly PurchaseLine[],
  choice: PaymentChoiceState,
  hasSeller: boolean,
): PurchaseState {
  const linesValid = lines.length > 0 && lines.every((line) => lineAmount(line) !== null);
  const total = linesValid ? lines.reduce((sum, line) => sum + (lineAmount(line) ?? 0), 0) : 0;
  const entries = total > 0 ? choiceToPayments(choice, total) : null;
  const paidNow = (entries ?? []).reduce((sum, entry) => sum + entry.amount, 0);
  return {
    linesValid,
    total,
    entries,
    paidNow,
    sellerNeeded: entries !== null && paidNow < total && !hasSeller,
    overpaid: paidNow > total,
  };
}

export interface StepStates {
  products: StepState;
  seller: StepState;
  payment: StepState;
}

export function purchaseStepStates(
  lines: readonly PurchaseLine[],
  state: PurchaseState,
  hasSeller: boolean,
): StepStates {
  return {
    products: lines.length === 0 ? "todo" : state.linesValid ? "done" : "warn",
    seller: hasSeller ? "done" : state.sellerNeeded ? "bad" : "skip",
    payment: state.total === 0 ? "todo" : state.entries === null || state.overpaid ? "bad" : "done",
  };
}

/** The sum of the whole positive quantities. */
export const unitCount = (lines: readonly PurchaseLine[]) =>
  lines.reduce((sum, line) => sum + (lineQuantity(line) ?? 0), 0);

export function purchaseSummaryLines(
  lines: readonly PurchaseLine[],
  state: PurchaseState,
  sellerName: string | null,
  steps: StepStates,
): SummaryLine[] {
  const payment =
    state.entries === null
      ? ""
      : state.paidNow >= state.total
        ? T.settled
        : `${formatMoney(state.total - state.paidNow)}${T.debt}`;
  return [
    {
      id: "step-products",
      label: T.products,
      value: lines.length > 0 ? `${lines.length}${T.kinds}${unitCount(lines)}${T.units}` : "",
      state: steps.products,
    },
    { id: "step-seller", label: T.seller, value: sellerName ?? "", state: steps.seller },
    { id: "step-payment", label: T.payment, value: payment, state: steps.payment },
  ];
}

/** The summary's note: the first that applies. */
export function purchaseNote(lines: readonly PurchaseLine[], state: PurchaseState): string | null {
  if (lines.length === 0) return T.noLines;
  if (!state.linesValid) return T.badAmount;
  if (state.sellerNeeded) return T.needSeller;
  if (state.overpaid) return `${T.overpaidBefore}${formatMoney(state.paidNow - state.total)}${T.overpaidAfter}`;
  return null;
}

export function canSavePurchase(state: PurchaseState, branchId: string | null, saving: boolean): boolean {
  return Boolean(branchId) && state.entries !== null && !state.sellerNeeded && !state.overpaid && !saving;
}
