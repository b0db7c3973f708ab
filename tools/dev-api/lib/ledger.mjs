// Contact accounts: the one place through which money movements and account
// lines are written, so a balance always equals the sum of its lines.
//
// Stores (created by the contacts seed; every function also creates them when missing):
//   state.payments  Map id -> Payment   every payment: on account, of a repair, of a sale or purchase
//   state.ledger    Map contactId -> Line[]   a contact's account lines, in the order they were posted
//   state.balances  Map contactId -> kuruş    the running sum of a contact's lines
//
// Signs: a line's `amount` is the change of what the contact owes the shop. Above 0 the
// contact owes more (a sale or repair left unpaid), below 0 less (money taken from the
// contact, a purchase left unpaid by the shop). A payment `in` (taken from the contact)
// posts -amount, a payment `out` (paid to the contact) posts +amount.
//
// API:
//   recordPayment(state, {shopId, contactId?, amount, method, direction?, branchId, by,
//                         source, repairId?, ticketNo?, saleId?, purchaseId?, post?, createdAt?})
//       source: "account" | "repair" | "sale" | "purchase". Stores the payment and, when it
//       has a contact and `post` is not false, posts its `payment` line. Answers the Payment.
//   voidPayment(state, paymentId, {reason?, by, branchId?, at?})
//       Marks the payment voided (throws 409 payment_voided when it already is) and, when it
//       posted a line, marks that line and appends the `adjustment` reversal. Does not check
//       who may void or whether the payment belongs to a deal: the routes decide that.
//   postLine(state, {shopId, contactId, source, amount, branchId?, by?, repairId?, ticketNo?,
//                    saleId?, purchaseId?, paymentId?, method?, direction?, createdAt?})
//       source: "sale" | "purchase" | "repair" | "payment" | "adjustment". Answers the line.
//   balanceOf(state, contactId)                 the contact's balance (0 without lines)
//   ledgerOf(state, shop, contactId)            the LedgerEntry answers, newest first, each with
//                                               `balance` = the balance after that line
//   paymentsOf(state, {repairId | saleId | purchaseId | contactId})   payments, oldest first
//   paymentAnswer(payment)                      a payment as the API answers it
import { randomUUID } from "node:crypto";
import { apiError } from "./http.mjs";

export const PAYMENT_METHODS = ["cash", "card", "transfer"];
export const PAYMENT_SOURCES = ["account", "repair", "sale", "purchase"];
export const LINE_SOURCES = ["sale", "purchase", "repair", "payment", "adjustment"];

let sequence = 0;

/** Seeds set `state.makeId` to a generator of their own, so a reset rebuilds the same ids. */
const newId = (state) => state.makeId?.() ?? randomUUID();

function stores(state) {
  state.payments ??= new Map();
  state.ledger ??= new Map();
  state.balances ??= new Map();
  return state;
}

/** Creates the stores; the contacts seed calls it first. */
export function createLedgerStores(state) {
  state.payments = new Map();
  state.ledger = new Map();
  state.balances = new Map();
}

const orNull = (value) => (value === undefined ? null : value);

export function postLine(state, line) {
  stores(state);
  if (!LINE_SOURCES.includes(line.source)) throw new Error(`ledger: unknown source ${line.source}`);
  if (!Number.isInteger(line.amount)) throw new Error("ledger: amount must be integer kuruş");
  const entry = {
    id: line.id ?? newId(state),
    seq: (sequence += 1),
    shopId: line.shopId,
    contactId: line.contactId,
    source: line.source,
    amount: line.amount,
    method: orNull(line.method),
    direction: line.direction ?? (line.amount > 0 ? "out" : "in"),
    paymentId: orNull(line.paymentId),
    saleId: orNull(line.saleId),
    purchaseId: orNull(line.purchaseId),
    repairId: orNull(line.repairId),
    ticketNo: orNull(line.ticketNo),
    branchId: orNull(line.branchId),
    by: orNull(line.by),
    createdAt: line.createdAt ?? new Date().toISOString(),
    voidedAt: null,
    voidReason: null,
  };
  const lines = state.ledger.get(entry.contactId) ?? [];
  lines.push(entry);
  state.ledger.set(entry.contactId, lines);
  state.balances.set(entry.contactId, (state.balances.get(entry.contactId) ?? 0) + entry.amount);
  return entry;
}

export function recordPayment(state, input) {
  stores(state);
  const direction = input.direction ?? "in";
  const payment = {
    id: input.id ?? newId(state),
    shopId: input.shopId,
    contactId: orNull(input.contactId),
    source: input.source ?? "account",
    amount: input.amount,
    method: input.method,
    direction,
    branchId: orNull(input.branchId),
    repairId: orNull(input.repairId),
    ticketNo: orNull(input.ticketNo),
    saleId: orNull(input.saleId),
    purchaseId: orNull(input.purchaseId),
    by: orNull(input.by),
    createdAt: input.createdAt ?? new Date().toISOString(),
    voidedAt: null,
    voidReason: null,
    lineId: null,
  };
  if (!PAYMENT_SOURCES.includes(payment.source)) throw new Error(`ledger: unknown payment source ${payment.source}`);
  if (payment.contactId && input.post !== false) {
    const line = postLine(state, {
      shopId: payment.shopId,
      contactId: payment.contactId,
      source: "payment",
      amount: direction === "in" ? -payment.amount : payment.amount,
      method: payment.method,
      direction,
      paymentId: payment.id,
      repairId: payment.repairId,
      ticketNo: payment.ticketNo,
      saleId: payment.saleId,
      purchaseId: payment.purchaseId,
      branchId: payment.branchId,
      by: payment.by,
      createdAt: payment.createdAt,
    });
    payment.lineId = line.id;
  }
  state.payments.set(payment.id, payment);
  return payment;
}

export function voidPayment(state, paymentId, { reason = null, by = null, branchId, at } = {}) {
  stores(state);
  const payment = state.payments.get(paymentId);
  if (!payment) throw apiError(404, "not_found");
  if (payment.voidedAt) throw apiError(409, "payment_voided");
  const voidedAt = at ?? new Date().toISOString();
  payment.voidedAt = voidedAt;
  payment.voidReason = reason;
  const line = payment.lineId && (state.ledger.get(payment.contactId) ?? []).find((l) => l.id === payment.lineId);
  if (line) {
    line.voidedAt = voidedAt;
    line.voidReason = reason;
    postLine(state, {
      shopId: payment.shopId,
      contactId: payment.contactId,
      source: "adjustment",
      amount: -line.amount,
      direction: payment.direction,
      method: payment.method,
      paymentId: payment.id,
      repairId: payment.repairId,
      ticketNo: payment.ticketNo,
      saleId: payment.saleId,
      purchaseId: payment.purchaseId,
      branchId: branchId ?? payment.branchId,
      by,
      createdAt: voidedAt,
    });
  }
  return payment;
}

export function balanceOf(state, contactId) {
  return stores(state).balances.get(contactId) ?? 0;
}

/** Lines in time order; lines posted with the same instant keep their posting order. */
function chronological(lines) {
  return [...lines].sort((a, b) => (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : a.seq - b.seq));
}

export function ledgerOf(state, shop, contactId) {
  const lines = chronological(stores(state).ledger.get(contactId) ?? []);
  const branchNames = new Map((shop?.branches ?? []).map((b) => [b.id, b.name]));
  let running = 0;
  const entries = lines.map((line) => {
    running += line.amount;
    const { seq: _seq, shopId: _shop, contactId: _contact, ...rest } = line;
    return { ...rest, balance: running, branch: line.branchId ? (branchNames.get(line.branchId) ?? null) : null };
  });
  return entries.reverse();
}

export function paymentsOf(state, filter) {
  const [[key, value]] = Object.entries(filter);
  return [...stores(state).payments.values()].filter((p) => p[key] === value);
}

export function paymentAnswer(payment) {
  const { lineId: _line, shopId: _shop, ...rest } = payment;
  return rest;
}
