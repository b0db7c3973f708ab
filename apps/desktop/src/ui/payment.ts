// Payment arithmetic of the entry forms: what the payment widget's state means
// as payments, and how payments settle against a final price.
import { parseMoney } from "../domain/money";
import { PAYMENT_METHODS, type PaymentMethod } from "../domain/vocabulary";

export type PaymentMode = PaymentMethod | "mixed" | "credit";

export interface PaymentChoiceState {
  mode: PaymentMode;
  mixed: Record<PaymentMethod, string>;
  /** Absent until the user types into the single amount field. */
  single?: string;
}

export const initialPaymentChoice: PaymentChoiceState = {
  mode: "cash",
  mixed: { cash: "", card: "", transfer: "" },
};

export interface PaymentNow {
  method: PaymentMethod;
  amount: number;
}

const readTyped = (text: string) => parseMoney(text.trim() === "" ? "0" : text);

/** The payments to send now, or null when a typed amount cannot be read. */
export function choiceToPayments(state: PaymentChoiceState, owed: number): PaymentNow[] | null {
  if (state.mode === "credit") return [];
  if (state.mode === "mixed") {
    const payments: PaymentNow[] = [];
    for (const method of PAYMENT_METHODS) {
      const amount = readTyped(state.mixed[method]);
      if (amount === null) return null;
      if (amount > 0) payments.push({ method, amount });
    }
    return payments;
  }
  const amount = state.single === undefined ? owed : readTyped(state.single);
  if (amount === null) return null;
  return amount > 0 ? [{ method: state.mode, amount }] : [];
}

export interface Settlement {
  refund: number;
  owed: number;
  pay: number;
  /** Left on the account; below 0 means more is taken than owed. */
  credit: number;
}

export function settlePayments(
  finalPrice: number,
  paidBefore: number,
  paymentsNow: readonly PaymentNow[] | null,
): Settlement {
  const refund = paidBefore > finalPrice ? paidBefore - finalPrice : 0;
  const owed = Math.max(0, finalPrice - paidBefore);
  const pay = (paymentsNow ?? []).reduce((sum, payment) => sum + payment.amount, 0);
  const credit = refund > 0 ? 0 : finalPrice - paidBefore - pay;
  return { refund, owed, pay, credit };
}
