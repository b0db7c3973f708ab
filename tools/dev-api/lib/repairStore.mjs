// The repair store (state.repairs: Map id -> record) and what other families read
// from it: a contact's repairs, a device's repairs and the warranty that covers it.
// The other families' stores are read defensively: any of them may be missing.

import { istanbulDay, recordsOf } from "./clock.mjs";
import { itemSummary } from "../routes/stock.mjs";

/** A ticket's fields as intake leaves them when nothing was given: no lock, promise, price, parts or payments. */
export function blankRepair(fields) {
  return {
    itemId: null,
    faultNote: null,
    accessories: [],
    preexistingDamage: null,
    passcode: null,
    promisedAt: null,
    promisedUntil: null,
    promisedAllDay: false,
    estimate: null,
    estimateMax: null,
    approvedPrice: null,
    finalPrice: null,
    deliveredAt: null,
    warrantyDays: null,
    warrantyUntil: null,
    warrantyOfRepairId: null,
    parts: [],
    payments: [],
    ...fields,
  };
}

/** The fields a repair's payment or account line carries into the ledger. */
export function repairLedgerFields(repair) {
  return {
    shopId: repair.shopId,
    contactId: repair.contactId,
    source: "repair",
    repairId: repair.id,
    ticketNo: repair.ticketNo,
    branchId: repair.branchId,
  };
}

export function repairsOf(state) {
  return state.repairs instanceof Map ? [...state.repairs.values()] : [];
}

/** Closed once the device left the shop, repaired or not. */
export const isClosedRepair = (repair) => Boolean(repair.deliveredAt);

/** A contact's repairs in the list's row form, newest first. */
export function repairsOfContact(state, shopId, contactId) {
  return repairsOf(state)
    .filter((r) => r.shopId === shopId && r.contactId === contactId)
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt) || b.ticketNo - a.ticketNo)
    .map((r) => repairListItem(state, r));
}

/** A device's repairs in the list's row form, newest first. */
export function repairsOfItem(state, shopId, itemId) {
  return repairsOf(state)
    .filter((r) => r.shopId === shopId && r.itemId === itemId)
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
    .map((r) => repairListItem(state, r));
}

/**
 * The repair warranty that still covers a device: the latest repaired and delivered
 * repair whose warranty's last day is today or later in Istanbul; else null.
 */
export function itemWarranty(state, shopId, itemId, today = istanbulDay()) {
  const covering = repairsOf(state)
    .filter((r) => r.shopId === shopId && r.itemId === itemId && r.status === "delivered" && r.warrantyUntil && r.warrantyUntil >= today)
    .sort((a, b) => b.deliveredAt.localeCompare(a.deliveredAt))[0];
  if (!covering) return null;
  return { repairId: covering.id, ticketNo: covering.ticketNo, faults: covering.faults, until: covering.warrantyUntil };
}

/** The contact as a repair shows it: the contacts store's current record, else the copy taken at intake. */
export function repairContact(state, repair) {
  const found = recordsOf(state.contacts).find((c) => c && c.id === repair.contactId);
  if (found) return { id: found.id, name: found.name, phone: found.phone ?? null };
  return { ...repair.contact };
}

/** The device as a repair shows it: the device store's record, else the copy taken at intake. */
export function repairDevice(state, repair) {
  const item = state.items instanceof Map ? state.items.get(repair.itemId) : undefined;
  if (item) {
    const summary = itemSummary(state, item);
    return { device: summary.device, category: summary.category, identifiers: summary.identifiers };
  }
  return { device: repair.device, category: repair.category, identifiers: repair.identifiers };
}

/** Payments of a repair: its own, and those the ledger keeps for it. */
export function repairPayments(state, repair) {
  const ledger = recordsOf(state.payments).filter((p) => p && p.repairId === repair.id && !repair.payments.some((own) => own.id === p.id));
  return [...repair.payments, ...ledger]
    .map((p) => ({
      id: p.id,
      amount: p.amount,
      method: p.method,
      direction: p.direction ?? "in",
      by: p.by ?? "",
      createdAt: p.createdAt,
      voidedAt: p.voidedAt ?? null,
    }))
    .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
}

/** Money in minus money out over the payments not voided. */
export function repairPaid(state, repair) {
  return repairPayments(state, repair)
    .filter((p) => !p.voidedAt)
    .reduce((sum, p) => sum + (p.direction === "out" ? -p.amount : p.amount), 0);
}

export function repairListItem(state, repair) {
  return {
    id: repair.id,
    ticketNo: repair.ticketNo,
    device: repairDevice(state, repair).device,
    contactName: repairContact(state, repair).name,
    faults: repair.faults,
    status: repair.status,
    promisedAt: repair.promisedAt,
    promisedUntil: repair.promisedUntil,
    promisedAllDay: repair.promisedAllDay,
    deliveredAt: repair.deliveredAt,
    branchId: repair.branchId,
  };
}

/** The record as the API answers it; the lock's value never leaves the store. */
export function repairAnswer(state, repair) {
  const device = repairDevice(state, repair);
  const warrantyOf = repair.warrantyOfRepairId ? state.repairs.get(repair.warrantyOfRepairId) : null;
  return {
    id: repair.id,
    ticketNo: repair.ticketNo,
    branchId: repair.branchId,
    status: repair.status,
    createdAt: repair.createdAt,
    contact: repairContact(state, repair),
    device: device.device,
    category: device.category,
    identifiers: device.identifiers.map(({ kind, value }) => ({ kind, value })),
    faults: repair.faults,
    faultNote: repair.faultNote,
    accessories: repair.accessories,
    preexistingDamage: repair.preexistingDamage,
    hasPasscode: Boolean(repair.passcode),
    passcodeKind: repair.passcode?.kind ?? null,
    promisedAt: repair.promisedAt,
    promisedUntil: repair.promisedUntil,
    promisedAllDay: repair.promisedAllDay,
    estimate: repair.estimate,
    estimateMax: repair.estimateMax,
    approvedPrice: repair.approvedPrice,
    finalPrice: repair.finalPrice,
    paid: repairPaid(state, repair),
    deliveredAt: repair.deliveredAt,
    warrantyDays: repair.warrantyDays,
    warrantyUntil: repair.warrantyUntil,
    warrantyOfTicketNo: warrantyOf?.ticketNo ?? null,
    trackCode: repair.trackCode,
    parts: repair.parts.map((p) => ({ ...p })),
    payments: repairPayments(state, repair),
    events: repair.events.map((e) => ({ id: e.id, toStatus: e.toStatus, note: e.note, by: e.by, createdAt: e.createdAt })),
  };
}
