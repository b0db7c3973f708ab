// The money-entry form's model: its inputs, the body they make and what the form
// shows about them. Checked by the shared schema before anything is sent.
import { parseMoney } from "../domain/money";
import { SharedSchemas } from "../domain/schemas";
import { istanbulDay } from "../domain/dates";
import { CUSTOM_MONEY_CATEGORY, type MoneyKind, type PaymentMethod } from "../domain/vocabulary";
import type { MoneyEntryBody } from "./moneyData";

export interface MoneyFormState {
  kind: MoneyKind;
  amountText: string;
  /** A fixed code, "custom", or "" while none is chosen. */
  category: string;
  customName: string;
  method: PaymentMethod;
  occurredOn: string | null;
  note: string;
}

export function initialMoneyForm(kind: MoneyKind, today: string = istanbulDay()): MoneyFormState {
  return { kind, amountText: "", category: "", customName: "", method: "cash", occurredOn: today, note: "" };
}

/** The amount field's complaint: typed text that gives no amount above zero. */
export function amountProblem(text: string): boolean {
  if (text.trim() === "") return false;
  const amount = parseMoney(text);
  return amount === null || amount <= 0;
}

/** The body the form would send, or null while the schema refuses it. */
export function moneyBody(form: MoneyFormState, branchId: string | null): MoneyEntryBody | null {
  const input: Record<string, unknown> = {
    branchId: branchId ?? undefined,
    kind: form.kind,
    category: form.category,
    amount: parseMoney(form.amountText) ?? undefined,
    method: form.method,
    note: form.note,
  };
  if (form.category === CUSTOM_MONEY_CATEGORY) input.customCategory = form.customName;
  if (form.occurredOn) input.occurredOn = form.occurredOn;
  const checked = SharedSchemas.moneyEntry.safeParse(input);
  return checked.success ? checked.data : null;
}

/** Which category chip shows pressed, and whether the name field is open. */
export function categoryChoice(form: MoneyFormState, listed: readonly string[]) {
  if (form.category !== CUSTOM_MONEY_CATEGORY) return { pressed: form.category || null, nameOpen: false };
  const cleaned = form.customName.replace(/\s+/g, " ").trim();
  const match = listed.find((name) => name === cleaned && cleaned !== "");
  return match ? { pressed: `custom:${match}`, nameOpen: false } : { pressed: "new", nameOpen: true };
}
