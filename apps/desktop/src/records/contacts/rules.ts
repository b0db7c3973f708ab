// What the contact screens compute without asking anyone: balance texts, ledger
// line titles, the prefills of a new contact, the remembered order and the bodies.
import { readLocal, storageKeys, writeLocal } from "../../data/storage";
import { formatMoney, signedMoney } from "../../domain/money";
import { digitsOnly, isValidNationalId, titleCaseName } from "../../domain/identifiers";
import { CONTACT_SORTS, paymentMethodLabels, type ContactSort } from "../../domain/vocabulary";
import type { PaymentDirection, PaymentMethod } from "../../domain/vocabulary";
import type { ContactUpdateBody, LedgerEntry, PaymentBody } from "./api";
import { contactTexts, ledgerTexts } from "./texts";

/** "₺1.250 borçlu" above 0, "₺500 alacaklı" below 0, the zero text at 0. */
export function balanceText(balance: number, zeroText: string = contactTexts.zero): string {
  if (balance > 0) return formatMoney(balance) + contactTexts.owes;
  if (balance < 0) return formatMoney(-balance) + contactTexts.owed;
  return zeroText;
}

/** The colour token of a balance: payable when owed to the shop, profit when the shop owes. */
export function balanceTone(balance: number): "payable" | "profit" | null {
  return balance > 0 ? "payable" : balance < 0 ? "profit" : null;
}

type TitledEntry = Pick<
  LedgerEntry,
  "source" | "direction" | "method" | "ticketNo" | "paymentId" | "saleId" | "purchaseId"
>;

export function ledgerEntryTitle(entry: TitledEntry): string {
  switch (entry.source) {
    case "sale":
      return ledgerTexts.sale;
    case "purchase":
      return ledgerTexts.purchase;
    case "repair":
      return entry.ticketNo !== null ? ledgerTexts.service + entry.ticketNo : ledgerTexts.correction;
    case "payment": {
      const title = entry.direction === "out" ? ledgerTexts.paymentOut : ledgerTexts.paymentIn;
      return entry.method ? `${title} · ${paymentMethodLabels[entry.method]}` : title;
    }
    default:
      if (entry.paymentId) return entry.direction === "out" ? ledgerTexts.voidOut : ledgerTexts.voidIn;
      if (entry.saleId) return ledgerTexts.saleVoid;
      if (entry.purchaseId) return ledgerTexts.purchaseVoid;
      return ledgerTexts.correction;
  }
}

/** What a payment line, or the reversal of a voided payment, belonged to; "" for other lines. */
export function ledgerEntryContext(entry: TitledEntry): string {
  const isPaymentLine = entry.source === "payment" || (entry.source === "adjustment" && entry.paymentId);
  if (!isPaymentLine) return "";
  if (entry.ticketNo !== null) return ledgerTexts.service + entry.ticketNo;
  if (entry.saleId) return ledgerTexts.sale;
  if (entry.purchaseId) return ledgerTexts.purchase;
  return ledgerTexts.account;
}

/** A signed amount as the ledger shows it: "+₺100", "−₺100" (U+2212) or "₺0". */
export function signedAmount(amount: number): string {
  return signedMoney(amount);
}

/** Whether the line offers its own void: an own, live payment on account or of a repair. */
export function canVoidEntry(entry: LedgerEntry, ownBranchIds: ReadonlySet<string>): boolean {
  return (
    entry.source === "payment" &&
    entry.paymentId !== null &&
    entry.voidedAt === null &&
    entry.saleId === null &&
    entry.purchaseId === null &&
    entry.branchId !== null &&
    ownBranchIds.has(entry.branchId)
  );
}

// --- prefills ----------------------------------------------------------------------

/**
 * The search parameters of the list's "new contact" link: a text of at least 7
 * characters made only of digits, blanks and "+" is a phone number, anything else a name.
 */
export function newContactSearch(search: string): { phone: string } | { name: string } {
  const text = search.trim();
  return text.length >= 7 && /^[\d\s+]+$/.test(text) ? { phone: text } : { name: text };
}

/** The picker's new-customer button: named after a search without digits. */
export function pickerNewLabelQuery(search: string): string | null {
  const text = search.trim();
  return text !== "" && !/\d/.test(text) ? text : null;
}

/** The picker's inline entry starts from the search: digits make a phone, else a name. */
export function pickerPrefill(search: string): { name: string; phone: string } {
  const text = search.trim();
  return /\d/.test(text) ? { name: "", phone: text } : { name: titleCaseName(text), phone: "" };
}

// --- the remembered order ----------------------------------------------------------

export function readContactSort(): ContactSort {
  const stored = readLocal(storageKeys.contactSort);
  return (CONTACT_SORTS as readonly string[]).includes(stored ?? "") ? (stored as ContactSort) : "nameAsc";
}

export function writeContactSort(sort: ContactSort): void {
  writeLocal(storageKeys.contactSort, sort);
}

// --- bodies -------------------------------------------------------------------------

export type NationalIdChange = { kind: "keep" } | { kind: "remove" } | { kind: "set"; text: string };

/** The edit body: name, phone and e-mail as they stand; the id null, typed or left out. */
export function contactUpdateBody(
  fields: { name: string; phone: string; email: string },
  nationalId: NationalIdChange,
): ContactUpdateBody {
  const body: ContactUpdateBody = { name: fields.name, phone: fields.phone, email: fields.email };
  if (nationalId.kind === "remove") body.nationalId = null;
  else if (nationalId.kind === "set" && nationalId.text.trim() !== "") body.nationalId = nationalId.text;
  return body;
}

/** Whether a typed national id shows the validity message: not blank and its digits invalid. */
export function isNationalIdTextInvalid(text: string): boolean {
  return text.trim() !== "" && !isValidNationalId(digitsOnly(text));
}

/** A payment on account: the dialog's amount and method, the direction of the button pressed, the till. */
export function paymentBody(
  paid: { amount: number; method: PaymentMethod },
  direction: PaymentDirection,
  branchId: string,
): PaymentBody {
  return { amount: paid.amount, method: paid.method, direction, branchId };
}

export interface TillBranchChoice {
  id: string;
  name: string;
  locked: boolean;
  closed: boolean;
}

/**
 * Where a payment's money goes: the sidebar's branch when it can take money, else
 * one of the open branches (the dialog asks when there are several).
 */
export function tillChoice(
  chosen: TillBranchChoice | null,
  branches: readonly TillBranchChoice[],
): { fixed: string | null; offered: { id: string; name: string }[] } {
  if (chosen && !chosen.locked && !chosen.closed) return { fixed: chosen.id, offered: [] };
  return {
    fixed: null,
    offered: branches.filter((b) => !b.locked && !b.closed).map(({ id, name }) => ({ id, name })),
  };
}
