// What the payment choice means for a sale of a given total.
import { formatMoney } from "../../domain/money";
import type { StepState } from "../../ui/StepForm";
import { choiceToPayments, type PaymentChoiceState, type PaymentNow } from "../../ui/payment";
import { saleTexts as T } from "./texts";

export interface SalePayment {
  /** The entries to send; null while the total is missing or an amount does not parse. */
  entries: PaymentNow[] | null;
  paidNow: number;
  /** The total minus what is paid now (left on the buyer's account when above 0). */
  rest: number;
  buyerNeeded: boolean;
  /** By how much the entries exceed the total (0 when they do not). */
  overpaid: number;
}

export function salePayment(choice: PaymentChoiceState, total: number | null, hasBuyer: boolean): SalePayment {
  const entries = total === null ? null : choiceToPayments(choice, total);
  const paidNow = (entries ?? []).reduce((sum, entry) => sum + entry.amount, 0);
  const rest = total === null ? 0 : total - paidNow;
  return {
    entries,
    paidNow,
    rest,
    buyerNeeded: entries !== null && rest > 0 && !hasBuyer,
    overpaid: total !== null && entries !== null && paidNow > total ? paidNow - total : 0,
  };
}

export interface SaleState {
  hasBranch: boolean;
  lineCount: number;
  total: number | null;
  payment: SalePayment;
  hasBuyer: boolean;
  saving: boolean;
}

export const canSaveSale = (s: SaleState) =>
  s.hasBranch &&
  s.total !== null &&
  s.payment.entries !== null &&
  !s.payment.buyerNeeded &&
  s.payment.overpaid === 0 &&
  !s.saving;

export function basketStepState(s: Pick<SaleState, "lineCount" | "total">): StepState {
  if (s.lineCount === 0) return "todo";
  return s.total !== null ? "done" : "warn";
}

export function buyerStepState(s: Pick<SaleState, "hasBuyer" | "payment">): StepState {
  if (s.hasBuyer) return "done";
  return s.payment.buyerNeeded ? "bad" : "skip";
}

export function paymentStepState(s: Pick<SaleState, "total" | "payment">): StepState {
  if (s.total === null) return "todo";
  return s.payment.entries === null || s.payment.overpaid > 0 ? "bad" : "done";
}

/** The summary's payment value: paid in full, the debt left, or blank while unknown. */
export function paymentSummary(s: Pick<SaleState, "total" | "payment">): string {
  if (s.total === null || s.payment.entries === null) return "";
  return s.payment.paidNow >= s.total ? T.paid : `${formatMoney(s.payment.rest)}${T.debtSuffix}`;
}

/** The first note that applies, or none. */
export function saleNote(s: SaleState): string | null {
  if (!s.hasBranch) return T.noteBranch;
  if (s.lineCount === 0) return T.noteEmpty;
  if (s.total === null) return T.noteNoTotal;
  if (s.payment.buyerNeeded) return T.noteBuyer;
  if (s.payment.overpaid > 0) return `${T.noteOverpaidStart}${formatMoney(s.payment.overpaid)}${T.noteOverpaidEnd}`;
  return null;
}

export const saveLabel = (total: number | null) =>
  total === null ? T.save : `${T.save}${T.saveJoin}${formatMoney(total)}`;
