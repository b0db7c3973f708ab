// Serialised devices (items) and the sale and purchase records that move them:
// the stock list, one device's detail and edit, the identifier lookup the intake
// forms use, voiding a sale or purchase, and a seller's national ID on demand.
import { randomUUID } from "node:crypto";
import { requireShop, visibleBranches } from "../lib/access.mjs";
import { recordsOf } from "../lib/clock.mjs";
import { addDays, daysBetween, foldText, registrationEnd, seededId, seededRandom, todayOf } from "../lib/days.mjs";
import { apiError, boundedText, paginate, requireId, uuidPattern } from "../lib/http.mjs";
import { paymentsOf, postLine, voidPayment } from "../lib/ledger.mjs";
import { seedIds } from "../lib/seedIds.mjs";
import { contactFacts } from "./contacts.mjs";
import { DEVICE_CATEGORIES, catalogueModelNamed, catalogueModels, findModel, ownModelSeedId, UNUSED_RING_MODEL_ID } from "./models.mjs";

export const IMEI_CATEGORIES = ["phone", "tablet", "smartwatch"];
export const DEVICE_CONDITIONS = ["new", "flawless", "light_scratches", "visible_wear", "faulty"];
const STOCK_FILTERS = ["stock", "faulty", "sim", "sold", "all"];
const STOCK_SORTS = ["newest", "oldest", "priceDesc", "priceAsc"];
const SIM_WINDOW_DAYS = 120;
const SIM_SOON_DAYS = 30;
const MAX_AMOUNT = 10_000_000_000;

// --- reading other families' records defensively -----------------------------

function contactsOf(state) {
  const store = state.contacts;
  return recordsOf(store?.records ?? store?.contacts ?? store);
}

function contactName(state, contactId) {
  if (!contactId) return null;
  const contact = state.contacts instanceof Map ? state.contacts.get(contactId) : contactsOf(state).find((c) => c.id === contactId);
  return contact?.name ?? null;
}

/** The repairs kept for a device (read from the repairs family's store when it is there). */
export function repairsOfItem(state, itemId) {
  const store = state.repairs;
  return recordsOf(store?.records ?? store?.repairs ?? store)
    .filter((r) => r.itemId === itemId && !r.deleted)
    .sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));
}

/** The repair warranty still covering a device today, or null. */
export function warrantyOfItem(state, itemId) {
  const today = todayOf(state);
  for (const repair of repairsOfItem(state, itemId)) {
    const until = repair.warranty?.until ?? repair.warrantyUntil ?? null;
    if (typeof until === "string" && until >= today) {
      return { repairId: repair.id, ticketNo: repair.ticketNo, faults: repair.faults ?? [], until };
    }
  }
  return null;
}

// --- names and answers ---------------------------------------------------------

/** A device's name from its model at read time: brand name · storage · colour. */
export function deviceName(state, item) {
  const model = item.modelId ? findModel(state, item.shopId, item.modelId) : undefined;
  const head = model ? `${model.brand} ${model.name}` : item.customName ?? "Cihaz";
  const parts = [head];
  if (item.attributes?.storageGb) parts.push(`${item.attributes.storageGb} GB`);
  if (item.attributes?.color) parts.push(item.attributes.color);
  return parts.join(" · ");
}

/** The day a seeded SIM start stands for: absolute, or counted back from today. */
function simSinceOf(state, record) {
  if (record.simSince) return record.simSince;
  if (Number.isInteger(record.simDaysAgo)) return addDays(todayOf(state), -record.simDaysAgo);
  return null;
}

function identifierAnswer(state, record) {
  if (record.kind !== "imei") return { kind: record.kind, value: record.value };
  return {
    kind: "imei",
    value: record.value,
    registered: Boolean(record.registered),
    registeredAt: record.registeredAt ?? null,
    simSince: simSinceOf(state, record),
    simUnknown: Boolean(record.simUnknown),
  };
}

/** Turkish-SIM summary of a device from abroad: the fewest days left of its unregistered IMEIs. */
function simSummary(state, item, today) {
  if (item.origin !== "abroad") return null;
  const open = item.identifiers.filter((i) => i.kind === "imei" && !i.registered);
  if (open.length === 0) return null;
  let daysLeft = null;
  let unknown = false;
  for (const record of open) {
    if (record.simUnknown) {
      unknown = true;
      continue;
    }
    const since = simSinceOf(state, record);
    const left = since ? SIM_WINDOW_DAYS - daysBetween(since, today) : SIM_WINDOW_DAYS;
    daysLeft = daysLeft === null ? left : Math.min(daysLeft, left);
  }
  return { daysLeft: daysLeft ?? 0, unknown };
}

/** While a registration binds an IMEI to its owner's line: the latest end, null when undated. */
function simLockOf(item, today) {
  let latest = null;
  let undated = false;
  for (const record of item.identifiers) {
    if (record.kind !== "imei" || !record.registered) continue;
    if (!record.registeredAt) {
      undated = true;
      continue;
    }
    const end = registrationEnd(record.registeredAt);
    if (end > today && (latest === null || end > latest)) latest = end;
  }
  if (undated) return { until: null };
  return latest ? { until: latest } : null;
}

export function itemAnswer(state, item) {
  const today = todayOf(state);
  return {
    id: item.id,
    device: deviceName(state, item),
    category: item.category,
    modelId: item.modelId ?? null,
    ownership: item.ownership,
    branchId: item.branchId,
    contactId: item.contactId ?? null,
    condition: item.condition ?? null,
    refurbished: Boolean(item.refurbished),
    origin: item.origin ?? null,
    listPrice: item.listPrice ?? null,
    cost: item.cost ?? null,
    minPrice: item.minPrice ?? null,
    batteryHealth: item.batteryHealth ?? null,
    warrantyEnd: item.warrantyEnd ?? null,
    identifiers: item.identifiers.map((record) => identifierAnswer(state, record)),
    boxContents: [...(item.boxContents ?? [])],
    note: item.note ?? null,
    sim: simSummary(state, item, today),
    simLock: simLockOf(item, today),
    createdAt: item.createdAt,
  };
}

/** What other families show of a device: name, category, identifiers and repair warranty. */
export function itemSummary(state, item) {
  return {
    id: item.id,
    device: deviceName(state, item),
    category: item.category,
    identifiers: item.identifiers.map((r) => ({ kind: r.kind, value: r.value })),
    warranty: warrantyOfItem(state, item.id),
  };
}

const repairEntry = (r) => ({ id: r.id, ticketNo: r.ticketNo ?? null, createdAt: r.createdAt, status: r.status ?? null });

function dealsOfItem(state, itemId, kind) {
  return [...state.deals.values()]
    .filter((d) => d.kind === kind && d.lines.some((l) => l.itemId === itemId))
    .sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));
}

function detailAnswer(state, item) {
  const lineOf = (deal) => deal.lines.find((l) => l.itemId === item.id);
  return {
    item: itemAnswer(state, item),
    sales: dealsOfItem(state, item.id, "sale").map((d) => ({
      id: d.id,
      createdAt: d.createdAt,
      buyerName: contactName(state, d.contactId) ?? d.buyerName ?? null,
      price: lineOf(d).price,
      costSnapshot: lineOf(d).costSnapshot ?? null,
      warrantyDays: lineOf(d).warrantyDays ?? d.warrantyDays ?? 0,
      otherLines: d.lines.length - 1,
      voidedAt: d.voidedAt,
      voidReason: d.voidReason,
    })),
    purchases: dealsOfItem(state, item.id, "purchase").map((d) => ({
      id: d.id,
      createdAt: d.createdAt,
      sellerName: contactName(state, d.contactId) ?? d.sellerName ?? null,
      price: lineOf(d).price,
      edevletResults: (d.edevletResults ?? []).map((r) => ({ ...r })),
      edevletResult: d.edevletResult ?? null,
      hasNationalId: Boolean(d.nationalId),
      otherLines: d.lines.length - 1,
      voidedAt: d.voidedAt,
      voidReason: d.voidReason,
    })),
    repairs: repairsOfItem(state, item.id).map(repairEntry),
  };
}

// --- identifiers ---------------------------------------------------------------

const digitsOnly = (text) => String(text).replace(/[^0-9]/g, "");
const normalizeSerial = (text) => String(text).replace(/\s+/g, "").toUpperCase();

export function isValidImei(digits) {
  if (!/^\d{15}$/.test(digits)) return false;
  let sum = 0;
  for (let i = 0; i < 15; i += 1) {
    let d = Number(digits[14 - i]);
    if (i % 2 === 1) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  return sum % 10 === 0;
}

/** The device of this shop carrying the identifier (an IMEI's digits or a serial, blanks and case ignored). */
export function findItemByIdentifier(state, shopId, text) {
  const serial = normalizeSerial(text);
  const digits = digitsOnly(text);
  for (const item of state.items.values()) {
    if (item.shopId !== shopId) continue;
    const hit = item.identifiers.some((r) => (r.kind === "imei" ? digits.length === 15 && r.value === digits : r.value === serial));
    if (hit) return item;
  }
  return undefined;
}

/** A request's identifier list: checked, normalised, repeats dropped, at most two IMEIs and one serial. */
export function checkIdentifiers(value, category) {
  if (value === undefined) return [];
  if (!Array.isArray(value)) throw apiError(400, "validation_failed", { field: "identifiers" });
  const list = [];
  for (const entry of value) {
    if (entry?.kind === "imei") {
      const digits = digitsOnly(entry.value ?? "");
      if (typeof entry.value !== "string" || !isValidImei(digits)) throw apiError(400, "validation_failed", { field: "identifiers", reason: "invalid IMEI" });
      if (!list.some((r) => r.kind === "imei" && r.value === digits)) list.push({ kind: "imei", value: digits });
    } else if (entry?.kind === "serial") {
      const serial = typeof entry.value === "string" ? normalizeSerial(entry.value) : "";
      if (serial.length < 3 || serial.length > 40) throw apiError(400, "validation_failed", { field: "identifiers", reason: "invalid serial" });
      if (!list.some((r) => r.kind === "serial" && r.value === serial)) list.push({ kind: "serial", value: serial });
    } else {
      throw apiError(400, "validation_failed", { field: "identifiers" });
    }
  }
  const imeis = list.filter((r) => r.kind === "imei").length;
  if (imeis > 2 || list.length - imeis > 1) throw apiError(400, "validation_failed", { field: "identifiers", reason: "at most two IMEIs and one serial" });
  if (imeis > 0 && !IMEI_CATEGORIES.includes(category)) throw apiError(400, "validation_failed", { field: "identifiers", reason: "no IMEI for this kind of device" });
  return list;
}

/**
 * The `item` field of a repair or purchase request, checked without writing:
 * {existing} for {itemId}, else {fields} of a new device ready for addDevice.
 * Throws validation_failed, not_found, or identifier_exists when another device
 * carries one of the identifiers.
 */
export function checkItemInput(state, shopId, input) {
  if (!input || typeof input !== "object") throw apiError(400, "validation_failed", { field: "item" });
  if (input.itemId !== undefined) {
    const id = typeof input.itemId === "string" && uuidPattern.test(input.itemId) ? input.itemId.toLowerCase() : null;
    const existing = id && state.items.get(id);
    if (!existing || existing.shopId !== shopId) throw apiError(404, "not_found", { field: "itemId" });
    return { existing };
  }
  if (!DEVICE_CATEGORIES.includes(input.category)) throw apiError(400, "validation_failed", { field: "category" });
  let modelId = null;
  if (input.modelId !== undefined) {
    if (typeof input.modelId !== "string" || !findModel(state, shopId, input.modelId.toLowerCase())) throw apiError(400, "validation_failed", { field: "modelId" });
    modelId = input.modelId.toLowerCase();
  }
  const customName = input.customName === undefined ? null : boundedText(input.customName, "customName", 80);
  if (!modelId && !customName) throw apiError(400, "validation_failed", { reason: "model or custom name required" });
  const attributes = {};
  const given = input.attributes ?? {};
  if (typeof given !== "object" || Array.isArray(given)) throw apiError(400, "validation_failed", { field: "attributes" });
  if (given.storageGb !== undefined) {
    if (!Number.isInteger(given.storageGb) || given.storageGb <= 0) throw apiError(400, "validation_failed", { field: "storageGb" });
    attributes.storageGb = given.storageGb;
  }
  if (given.color !== undefined) {
    if (typeof given.color !== "string" || [...given.color.trim()].length > 30) throw apiError(400, "validation_failed", { field: "color" });
    if (given.color.trim()) attributes.color = given.color.trim();
  }
  const identifiers = checkIdentifiers(input.identifiers, input.category);
  for (const record of identifiers) {
    if (findItemByIdentifier(state, shopId, record.value)) throw apiError(409, "identifier_exists", { value: record.value });
  }
  return { fields: { modelId, customName, category: input.category, attributes, identifiers } };
}

/**
 * Stores a device and answers its record. `fields` as checkItemInput gives them,
 * plus any of: branchId, ownership ("customer" by default), contactId, condition,
 * refurbished, origin, listPrice, cost, minPrice, batteryHealth, warrantyEnd,
 * boxContents, note, createdAt, id. IMEI records may carry registered,
 * registeredAt, simSince and simUnknown.
 */
export function addDevice(state, shopId, fields) {
  const item = {
    id: fields.id ?? randomUUID(),
    shopId,
    branchId: fields.branchId ?? null,
    modelId: fields.modelId ?? null,
    customName: fields.customName ?? null,
    category: fields.category,
    attributes: { ...(fields.attributes ?? {}) },
    ownership: fields.ownership ?? "customer",
    contactId: fields.contactId ?? null,
    condition: fields.condition ?? null,
    refurbished: Boolean(fields.refurbished),
    origin: fields.origin ?? null,
    listPrice: fields.listPrice ?? null,
    cost: fields.cost ?? null,
    minPrice: fields.minPrice ?? null,
    batteryHealth: fields.batteryHealth ?? null,
    warrantyEnd: fields.warrantyEnd ?? null,
    identifiers: (fields.identifiers ?? []).map((r) => ({ ...r })),
    boxContents: [...(fields.boxContents ?? [])],
    note: fields.note ?? null,
    createdAt: fields.createdAt ?? new Date().toISOString(),
  };
  state.items.set(item.id, item);
  return item;
}

// --- sales and purchases -------------------------------------------------------

function dealRecord(kind, shopId, input) {
  const lines = input.lines.map((line) => ({
    id: line.id ?? randomUUID(),
    itemId: line.itemId ?? null,
    productId: line.productId ?? null,
    label: line.label ?? null,
    quantity: line.quantity ?? 1,
    price: line.price,
    belowMin: Boolean(line.belowMin),
    costSnapshot: line.costSnapshot ?? null,
    ...(line.itemId ? { warrantyDays: line.warrantyDays ?? input.warrantyDays ?? 0 } : {}),
  }));
  const total = lines.reduce((sum, l) => sum + l.price * l.quantity, 0);
  const payments = (input.payments ?? [{ amount: total, method: "cash" }]).filter((p) => p.amount > 0);
  return {
    id: input.id ?? randomUUID(),
    kind,
    shopId,
    branchId: input.branchId,
    contactId: input.contactId ?? null,
    buyerName: input.buyerName ?? null,
    sellerName: input.sellerName ?? null,
    nationalId: input.nationalId ?? null,
    createdAt: input.createdAt ?? new Date().toISOString(),
    createdBy: input.createdBy ?? null,
    warrantyDays: input.warrantyDays ?? 0,
    edevletResults: input.edevletResults ?? [],
    edevletResult: input.edevletResult ?? null,
    lines,
    payments,
    total,
    paid: payments.reduce((sum, p) => sum + p.amount, 0),
    voidedAt: null,
    voidReason: null,
  };
}

/**
 * Records a sale (callers check first). Device lines ({itemId, price}) mark their
 * devices sold and keep their cost at the sale; product lines are left to the
 * products family. Fields: branchId, lines, contactId, buyerName, payments,
 * warrantyDays, createdAt, createdBy, id.
 */
export function addSale(state, shopId, input) {
  const deal = dealRecord("sale", shopId, input);
  for (const line of deal.lines) {
    const item = line.itemId && state.items.get(line.itemId);
    if (!item) continue;
    if (line.costSnapshot === null) line.costSnapshot = item.cost ?? null;
    if (!line.label) line.label = deviceName(state, item);
    item.ownership = "sold";
    if (deal.contactId) item.contactId = deal.contactId;
  }
  state.deals.set(deal.id, deal);
  return deal;
}

/**
 * Records a purchase (callers check first). Device lines put their devices in
 * stock at the deal's branch with the price as cost. Fields: branchId, lines,
 * contactId, sellerName, nationalId, edevletResults, edevletResult, payments,
 * createdAt, createdBy, id.
 */
export function addPurchase(state, shopId, input) {
  const deal = dealRecord("purchase", shopId, input);
  for (const line of deal.lines) {
    const item = line.itemId && state.items.get(line.itemId);
    if (!item) continue;
    if (!line.label) line.label = deviceName(state, item);
    item.ownership = "stock";
    item.branchId = deal.branchId;
    item.cost = line.price;
    if (deal.contactId) item.contactId = deal.contactId;
  }
  state.deals.set(deal.id, deal);
  return deal;
}

/** The device's latest deal that is not voided. */
function latestLiveDeal(state, itemId) {
  let latest = null;
  for (const deal of state.deals.values()) {
    if (deal.voidedAt || !deal.lines.some((l) => l.itemId === itemId)) continue;
    if (!latest || Date.parse(deal.createdAt) > Date.parse(latest.createdAt)) latest = deal;
  }
  return latest;
}

/**
 * Why a deal cannot be voided (an apiError), or null. A sale's devices must still
 * be sold by it; a purchase's devices must still be in stock where it put them,
 * with no later deal and no repair opened after it.
 */
export function voidRefusal(state, deal) {
  if (deal.voidedAt) return apiError(409, "already_voided");
  for (const line of deal.lines) {
    const item = line.itemId && state.items.get(line.itemId);
    if (!item) continue;
    const latest = latestLiveDeal(state, item.id);
    if (deal.kind === "sale") {
      if (item.ownership !== "sold" || latest?.id !== deal.id) return apiError(409, "item_moved", { itemId: item.id });
    } else {
      if (latest?.id !== deal.id) return apiError(409, latest?.kind === "sale" ? "item_sold" : "item_moved", { itemId: item.id });
      if (item.ownership === "sold") return apiError(409, "item_sold", { itemId: item.id });
      if (item.ownership !== "stock" || item.branchId !== deal.branchId) return apiError(409, "item_moved", { itemId: item.id });
      const after = repairsOfItem(state, item.id).some((r) => Date.parse(r.createdAt) > Date.parse(deal.createdAt));
      if (after) return apiError(409, "item_has_repairs", { itemId: item.id });
    }
  }
  return null;
}

/** Voiding hooks other families add (for example to take back product movements or account lines). */
export const voidHooks = [];

/** Takes back what a deal put on its contact's account: its payments and its own line. */
function reverseAccount(state, deal, by) {
  const key = deal.kind === "sale" ? "saleId" : "purchaseId";
  for (const payment of paymentsOf(state, { [key]: deal.id })) {
    if (!payment.voidedAt) voidPayment(state, payment.id, { reason: deal.voidReason, by, branchId: deal.branchId });
  }
  if (!deal.contactId) return;
  for (const line of state.ledger?.get(deal.contactId) ?? []) {
    if (line[key] !== deal.id || line.source !== deal.kind || line.voidedAt) continue;
    line.voidedAt = deal.voidedAt;
    line.voidReason = deal.voidReason;
    postLine(state, { shopId: deal.shopId, contactId: deal.contactId, source: "adjustment", amount: -line.amount, [key]: deal.id, branchId: deal.branchId, by });
  }
}

export function applyVoid(state, deal, reason, by = null) {
  deal.voidedAt = new Date().toISOString();
  deal.voidReason = reason;
  reverseAccount(state, deal, by);
  for (const line of deal.lines) {
    const item = line.itemId && state.items.get(line.itemId);
    if (!item) continue;
    if (deal.kind === "sale") {
      item.ownership = "stock";
      item.branchId = deal.branchId;
    } else {
      // Bought back out of the shop's hands: the device stays on record as someone else's.
      item.ownership = "customer";
    }
  }
  for (const hook of voidHooks) hook(state, deal);
}

// --- what the contacts family shows of devices ---------------------------------

function dealSummaries(kind) {
  return (state, shopId, contactId) =>
    [...(state.deals?.values() ?? [])]
      .filter((d) => d.kind === kind && d.shopId === shopId && d.contactId === contactId)
      .sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt))
      .map((d) => {
        const first = d.lines[0];
        const item = first?.itemId && state.items.get(first.itemId);
        return { id: d.id, device: item ? deviceName(state, item) : first?.label ?? "", price: d.total, createdAt: d.createdAt, voidedAt: d.voidedAt };
      });
}

/** Devices linked to a contact: recorded as theirs, or in one of their deals. */
function contactItems(state, shopId, contactId) {
  const linked = new Set();
  for (const deal of state.deals?.values() ?? []) {
    if (deal.shopId === shopId && deal.contactId === contactId && !deal.voidedAt) for (const l of deal.lines) if (l.itemId) linked.add(l.itemId);
  }
  return [...(state.items?.values() ?? [])]
    .filter((i) => i.shopId === shopId && (i.contactId === contactId || linked.has(i.id)))
    .map((i) => itemSummary(state, i));
}

contactFacts.items = contactItems;
contactFacts.sales = dealSummaries("sale");
contactFacts.purchases = dealSummaries("purchase");

// --- routes --------------------------------------------------------------------

/** The branches a list covers: the asked one (query or header) when visible, else all visible. */
function branchScope(shop, member, query, req) {
  const asked = query.get("branchId") ?? req.headers["x-branch-id"] ?? null;
  const visible = visibleBranches(shop, member).map((b) => b.id);
  if (asked === null || asked === "") return new Set(visible);
  if (typeof asked !== "string" || !uuidPattern.test(asked)) throw apiError(400, "validation_failed", { field: "branchId" });
  if (!visible.includes(asked.toLowerCase())) throw apiError(403, "forbidden");
  return new Set([asked.toLowerCase()]);
}

function requireItem(state, shop, member, params) {
  const id = requireId(params.itemId);
  const item = state.items.get(id);
  const visible = visibleBranches(shop, member).map((b) => b.id);
  if (!item || item.shopId !== shop.id || (item.branchId && !visible.includes(item.branchId))) throw apiError(404, "not_found");
  return item;
}

export function requireDeal(state, shop, params, kind, param) {
  const id = requireId(params[param]);
  const deal = state.deals.get(id);
  if (!deal || deal.shopId !== shop.id || deal.kind !== kind) throw apiError(404, "not_found");
  return deal;
}

function amountOrNull(value, field) {
  if (value === null) return null;
  if (!Number.isInteger(value) || value < 0 || value > MAX_AMOUNT) throw apiError(400, "validation_failed", { field });
  return value;
}

function itemChanges(body) {
  if (!body || typeof body !== "object") throw apiError(400, "validation_failed");
  const changes = {};
  if (body.listPrice !== undefined) changes.listPrice = amountOrNull(body.listPrice, "listPrice");
  if (body.minPrice !== undefined) changes.minPrice = amountOrNull(body.minPrice, "minPrice");
  if (body.condition !== undefined) {
    if (!DEVICE_CONDITIONS.includes(body.condition)) throw apiError(400, "validation_failed", { field: "condition" });
    changes.condition = body.condition;
  }
  if (body.note !== undefined) {
    if (body.note === null) changes.note = null;
    else if (typeof body.note !== "string" || [...body.note.trim()].length > 500) throw apiError(400, "validation_failed", { field: "note" });
    else changes.note = body.note.trim() || null;
  }
  return changes;
}

function stockRows(state, shop, branches, { terms, filter, category, sort }) {
  const today = todayOf(state);
  const rows = [];
  for (const item of state.items.values()) {
    if (item.shopId !== shop.id || !branches.has(item.branchId)) continue;
    if (category && item.category !== category) continue;
    const inStock = item.ownership === "stock";
    if (filter === "stock" && !inStock) continue;
    if (filter === "faulty" && !(inStock && item.condition === "faulty")) continue;
    if (filter === "sold" && item.ownership !== "sold") continue;
    let sim = null;
    if (filter === "sim") {
      sim = inStock ? simSummary(state, item, today) : null;
      if (!sim || !(sim.unknown || sim.daysLeft <= SIM_SOON_DAYS)) continue;
    }
    if (terms.length > 0) {
      const text = foldText([deviceName(state, item), item.note ?? "", ...item.identifiers.map((r) => r.value)].join(" "));
      if (!terms.every((t) => text.includes(t))) continue;
    }
    rows.push({ item, sim });
  }
  const newest = (a, b) => Date.parse(b.item.createdAt) - Date.parse(a.item.createdAt) || a.item.id.localeCompare(b.item.id);
  const byPrice = (direction) => (a, b) => {
    const pa = a.item.listPrice;
    const pb = b.item.listPrice;
    if (pa === null && pb === null) return newest(a, b);
    if (pa === null) return 1;
    if (pb === null) return -1;
    return direction * (pa - pb) || newest(a, b);
  };
  const order = {
    newest,
    oldest: (a, b) => -newest(a, b),
    priceAsc: byPrice(1),
    priceDesc: byPrice(-1),
    // Without an order the SIM list puts the fewest days first.
    simFirst: (a, b) => a.sim.daysLeft - b.sim.daysLeft || newest(a, b),
  };
  rows.sort(order[sort ?? (filter === "sim" ? "simFirst" : "newest")]);
  return rows.map((r) => r.item);
}

export function stockRoutes(router, state) {
  router.add("GET", "/v1/shops/:shopId/stock", ({ user, params, query, req }) => {
    const { shop, member } = requireShop(state, params, user);
    const q = (query.get("q") ?? "").trim();
    if ([...q].length > 60) throw apiError(400, "validation_failed", { field: "q" });
    const filter = query.get("filter") ?? "stock";
    if (!STOCK_FILTERS.includes(filter)) throw apiError(400, "validation_failed", { field: "filter" });
    const category = query.get("category");
    if (category !== null && !DEVICE_CATEGORIES.includes(category)) throw apiError(400, "validation_failed", { field: "category" });
    const sort = query.get("sort");
    if (sort !== null && !STOCK_SORTS.includes(sort)) throw apiError(400, "validation_failed", { field: "sort" });
    const branches = branchScope(shop, member, query, req);
    const terms = foldText(q).split(/\s+/).filter(Boolean);
    const rows = stockRows(state, shop, branches, { terms, filter, category, sort });
    const { page, next } = paginate(rows, query, state.config.pageSize);
    return { body: { items: page.map((item) => itemAnswer(state, item)), next } };
  });

  router.add("GET", "/v1/shops/:shopId/items/lookup", ({ user, params, query }) => {
    const { shop } = requireShop(state, params, user);
    const text = (query.get("identifier") ?? "").trim();
    if ([...text].length < 3 || [...text].length > 40) throw apiError(400, "validation_failed", { field: "identifier" });
    const item = findItemByIdentifier(state, shop.id, text);
    if (!item) return { body: { item: null, repairs: [] } };
    const summary = itemSummary(state, item);
    return {
      body: {
        item: { id: summary.id, device: summary.device, category: summary.category, warranty: summary.warranty },
        repairs: repairsOfItem(state, item.id).map(repairEntry),
      },
    };
  });

  router.add("GET", "/v1/shops/:shopId/items/:itemId", ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user);
    return { body: detailAnswer(state, requireItem(state, shop, member, params)) };
  });

  router.add("PATCH", "/v1/shops/:shopId/items/:itemId", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const item = requireItem(state, shop, member, params);
    Object.assign(item, itemChanges(body));
    return { body: detailAnswer(state, item) };
  });

  // Voids, reads and the list of sales and purchases are routes/deals.mjs's.

  router.add("GET", "/v1/shops/:shopId/purchases/:purchaseId/national-id", ({ user, params }) => {
    const { shop } = requireShop(state, params, user);
    const deal = requireDeal(state, shop, params, "purchase", "purchaseId");
    if (!deal.nationalId) throw apiError(404, "not_found");
    return { body: { nationalId: deal.nationalId }, headers: { "cache-control": "no-store" } };
  });
}

// --- seed ----------------------------------------------------------------------

/** Fixed devices of the seed that tests open by id. */
export const deviceSeed = {
  /** In stock, from abroad: IMEI 1 registered on 29 February 2024, IMEI 2 unregistered and unused. */
  abroadRegistered: seededId("17e50000", 1),
  /** In stock, from abroad: first used with a Turkish SIM 100 days ago. */
  abroadSim100: seededId("17e50000", 2),
  /** In stock, from abroad: first used 125 days ago. */
  abroadSim125: seededId("17e50000", 3),
  /** In stock, from abroad: first use unknown. */
  abroadUnknown: seededId("17e50000", 4),
  /** Sold: bought from a seller with a recorded national ID, then sold. */
  sold: seededId("17e50000", 5),
  /** In stock, bought twice (both sellers' IDs recorded), sold once between. */
  boughtTwice: seededId("17e50000", 6),
  /** In stock: cost 10.000 TL above its list price of 9.500 TL. */
  costly: seededId("17e50000", 7),
  /** In stock: a laptop with only a serial number. */
  laptop: seededId("17e50000", 8),
  /** Sold, whose earlier sale was voided. */
  resold: seededId("17e50000", 9),
};

/** The sales and purchases of the fixed devices, for tests. */
export const dealSeed = {
  soldPurchase: seededId("dea10000", 1),
  soldSale: seededId("dea10000", 2),
  boughtTwiceFirst: seededId("dea10000", 3),
  boughtTwiceSale: seededId("dea10000", 4),
  boughtTwiceSecond: seededId("dea10000", 5),
};

export function imeiFrom(n) {
  const body = `35${String((n * 7919) % 1_000_000).padStart(6, "0")}${String(n).padStart(6, "0")}`;
  for (let check = 0; check < 10; check += 1) if (isValidImei(body + check)) return body + check;
  throw new Error("unreachable");
}

/** An 11-digit national ID with valid check digits. */
function nationalIdFrom(n) {
  const d = String(100_000_000 + ((n * 7_654_321) % 899_999_999)).split("").map(Number);
  const odd = d[0] + d[2] + d[4] + d[6] + d[8];
  const even = d[1] + d[3] + d[5] + d[7];
  d.push((((7 * odd - even) % 10) + 10) % 10);
  d.push(d.reduce((sum, x) => sum + x, 0) % 10);
  return d.join("");
}

const SELLER_NAMES = ["Mehmet Yılmaz", "Zeynep Kaya", "Emre Şahin", "Elif Çelik", "Burak Öztürk", "İrem Aydın", "Oğuz Arslan", "Selin Doğan"];
const BUYER_NAMES = ["Kerem Aksoy", "Gizem Polat", "Hakan Erdem", "Merve Koç", "Serkan Kurt", "Deniz Özdemir"];
const NOTES = ["Ekranda ince çizik var", "Kutusu ve faturası mevcut", "Pil yeni değişti", "Arka kapak değişmiş", "Face ID çalışmıyor", "Vitrin ürünü", "Müşteri takas için bıraktı"];
const FREE_BOX = ["Orijinal kılıf", "Yedek kordon", "2 adet şarj başlığı"];

/** Popular catalogue picks the seed draws its devices from. */
function seedModelPool() {
  const names = [
    ["Apple", "iPhone 11"], ["Apple", "iPhone 12"], ["Apple", "iPhone 13"], ["Apple", "iPhone 13 Pro"], ["Apple", "iPhone 14"], ["Apple", "iPhone 14 Pro Max"],
    ["Apple", "iPhone 15"], ["Apple", "iPhone 15 Pro"], ["Apple", "iPhone SE (2022)"], ["Apple", "iPhone XR"], ["Samsung", "Galaxy S21"], ["Samsung", "Galaxy S22 Ultra"],
    ["Samsung", "Galaxy S23"], ["Samsung", "Galaxy A54 5G"], ["Samsung", "Galaxy A34 5G"], ["Samsung", "Galaxy A14"], ["Xiaomi", "Redmi Note 12 Pro"], ["Xiaomi", "Redmi Note 13"],
    ["Xiaomi", "Xiaomi 13T"], ["Google", "Pixel 7a"], ["OnePlus", "11"], ["Huawei", "P30 Pro"], ["Apple", "iPad 9. nesil"], ["Samsung", "Galaxy Tab S8"],
    ["Apple", "MacBook Air 13 M1"], ["Lenovo", "ThinkPad T14 Gen 2"], ["Apple", "Watch Series 8 45 mm"], ["Apple", "AirPods Pro 2"], ["Sony", "PlayStation 5"], ["Nintendo", "Switch OLED"],
    ["Sony", "DualSense"],
  ];
  return names.map(([brand, name]) => catalogueModelNamed(brand, name)).filter(Boolean);
}

// The seed is the same after every reset (given the same contacts), so it is built
// once and copied afterwards: tests reset often.
let seedTemplate = null;

export function seedStock(state) {
  const contactKey = contactsOf(state)
    .filter((c) => c.shopId === seedIds.teknoShop)
    .map((c) => c.id)
    .join(",");
  if (seedTemplate?.contactKey === contactKey) {
    state.items = new Map(structuredClone(seedTemplate.items).map((item) => [item.id, item]));
    state.deals = new Map(structuredClone(seedTemplate.deals).map((deal) => [deal.id, deal]));
    return;
  }
  buildStockSeed(state);
  seedTemplate = { contactKey, items: structuredClone([...state.items.values()]), deals: structuredClone([...state.deals.values()]) };
}

function buildStockSeed(state) {
  state.items = new Map();
  state.deals = new Map();
  catalogueModels();
  const random = seededRandom(1453);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const chance = (p) => random() < p;
  const now = Date.now();
  const daysAgo = (days, hour = 10) => new Date(now - days * 86_400_000 - hour * 60_000).toISOString();
  const pool = seedModelPool();
  const branches = [seedIds.teknoMerkez, seedIds.teknoKadikoy, seedIds.teknoBornova];
  const contacts = contactsOf(state).filter((c) => c.shopId === seedIds.teknoShop);
  const demoName = "Ayşe Demir";
  let imeiCounter = 1;
  let serialCounter = 1;
  let dealCounter = 100;
  let nationalCounter = 1;

  const identifiersFor = (category, origin, twoImei) => {
    const list = [];
    if (IMEI_CATEGORIES.includes(category)) {
      const count = category === "phone" && twoImei ? 2 : 1;
      for (let i = 0; i < count; i += 1) {
        const record = { kind: "imei", value: imeiFrom(imeiCounter++) };
        if (origin === "abroad") {
          const roll = random();
          if (roll < 0.3) Object.assign(record, { registered: true, registeredAt: addDays("2023-06-01", Math.floor(random() * 700)) });
          else if (roll < 0.4) record.simUnknown = true;
          else if (roll < 0.85) record.simDaysAgo = Math.floor(random() * 160);
        }
        list.push(record);
      }
    }
    if (!IMEI_CATEGORIES.includes(category) || chance(0.4)) {
      list.push({ kind: "serial", value: `SN${(serialCounter++).toString(36).toUpperCase().padStart(8, "0")}` });
    }
    return list;
  };

  const makeItem = (n, overrides = {}) => {
    const useOwn = overrides.modelId === undefined && n % 11 === 0;
    const model = overrides.modelId ? findModel(state, seedIds.teknoShop, overrides.modelId) : useOwn ? findModel(state, seedIds.teknoShop, ownModelSeedId(1 + ((n / 11) % 39))) : pick(pool);
    const category = model.category;
    const origin = overrides.origin !== undefined ? overrides.origin : chance(0.15) ? "abroad" : chance(0.88) ? "tr" : null;
    const listPrice = chance(0.05) ? null : (150 + Math.floor(random() * 600)) * 10_000;
    const cost = listPrice === null ? (100 + Math.floor(random() * 400)) * 10_000 : chance(0.05) ? listPrice + 50_000 : Math.round(listPrice * (0.7 + random() * 0.2) / 1000) * 1000;
    const fields = {
      id: seededId("17e50000", n),
      branchId: pick(branches),
      modelId: model.id,
      category,
      attributes: {
        ...(model.storageOptions.length ? { storageGb: pick(model.storageOptions) } : {}),
        ...(model.colorOptions.length && chance(0.8) ? { color: pick(model.colorOptions) } : {}),
      },
      ownership: "stock",
      condition: chance(0.08) ? "faulty" : pick(DEVICE_CONDITIONS.slice(0, 4)),
      refurbished: chance(0.1),
      origin,
      listPrice,
      cost,
      minPrice: listPrice !== null && chance(0.5) ? Math.round(listPrice * 0.92 / 1000) * 1000 : null,
      batteryHealth: ["phone", "tablet", "laptop", "smartwatch"].includes(category) && chance(0.7) ? 75 + Math.floor(random() * 26) : null,
      warrantyEnd: chance(0.3) ? addDays(todayOf(state), Math.floor(random() * 600) - 200) : null,
      identifiers: identifiersFor(category, origin, chance(0.4)),
      boxContents: chance(0.6) ? [...new Set([pick(["box", "charger", "cable", "case", "invoice"]), pick(["box", "cable", "warranty_card", "screen_protector"]), ...(chance(0.2) ? [pick(FREE_BOX)] : [])])] : [],
      note: chance(0.15) ? pick(NOTES) : null,
      createdAt: daysAgo(Math.floor(random() * 400), n % 600),
      ...overrides,
    };
    return addDevice(state, seedIds.teknoShop, fields);
  };

  const purchaseOf = (item, at, extra = {}) => {
    const person = chance(0.7);
    return addPurchase(state, seedIds.teknoShop, {
      id: extra.id ?? seededId("dea10000", dealCounter++),
      branchId: item.branchId,
      createdAt: at,
      createdBy: demoName,
      lines: [{ itemId: item.id, price: item.cost ?? 0 }],
      contactId: !person && contacts.length ? pick(contacts).id : null,
      sellerName: person ? pick(SELLER_NAMES) : null,
      nationalId: person ? nationalIdFrom(nationalCounter++) : null,
      edevletResults: item.identifiers.filter((r) => r.kind === "imei").map((r) => ({ imei: r.value, result: "registered" })),
      edevletResult: item.identifiers.some((r) => r.kind === "imei") ? "registered" : null,
      ...extra,
    });
  };
  const saleOf = (item, at, extra = {}) =>
    addSale(state, seedIds.teknoShop, {
      id: extra.id ?? seededId("dea10000", dealCounter++),
      branchId: item.branchId,
      createdAt: at,
      createdBy: demoName,
      lines: [{ itemId: item.id, price: item.listPrice ?? (item.cost ?? 0) + 100_000 }],
      contactId: contacts.length && chance(0.4) ? pick(contacts).id : null,
      buyerName: chance(0.5) ? pick(BUYER_NAMES) : null,
      warrantyDays: pick([0, 30, 90, 180]),
      ...extra,
    });

  // Fixed devices first, so tests know them by id.
  const iphone13 = catalogueModelNamed("Apple", "iPhone 13").id;
  const galaxy = catalogueModelNamed("Samsung", "Galaxy S22 Ultra").id;
  const iphone14 = catalogueModelNamed("Apple", "iPhone 14 Pro Max").id;
  const abroad = (n, imeis, extra = {}) =>
    makeItem(n, {
      modelId: n % 2 ? iphone13 : iphone14, category: "phone", origin: "abroad", ownership: "stock", condition: "flawless", refurbished: false,
      branchId: seedIds.teknoMerkez, attributes: { storageGb: 128, color: "Mavi" }, createdAt: daysAgo(30 + n), identifiers: imeis, ...extra,
    });
  abroad(1, [
    { kind: "imei", value: imeiFrom(900_001), registered: true, registeredAt: "2024-02-29" },
    { kind: "imei", value: imeiFrom(900_002) },
  ], { boxContents: ["box", "charger", "Orijinal kılıf"], note: "Yurt dışından getirildi, kutulu" });
  abroad(2, [{ kind: "imei", value: imeiFrom(900_003), simDaysAgo: 100 }]);
  abroad(3, [{ kind: "imei", value: imeiFrom(900_004), simDaysAgo: 125 }]);
  abroad(4, [{ kind: "imei", value: imeiFrom(900_005), simUnknown: true }]);
  for (const item of [1, 2, 3, 4].map((n) => state.items.get(seededId("17e50000", n)))) purchaseOf(item, daysAgo(30 + Number(item.id.slice(-1))));

  const sold = makeItem(5, { modelId: galaxy, category: "phone", ownership: "stock", branchId: seedIds.teknoMerkez, origin: "tr", listPrice: 2_500_000, cost: 2_000_000, identifiers: [{ kind: "imei", value: imeiFrom(900_006) }, { kind: "serial", value: "R5CT20ABCDE" }], createdAt: daysAgo(60) });
  purchaseOf(sold, daysAgo(60), { id: dealSeed.soldPurchase, sellerName: "Mehmet Yılmaz", contactId: null, nationalId: "10000000146" });
  saleOf(sold, daysAgo(10), { id: dealSeed.soldSale, buyerName: "Kerem Aksoy", contactId: null, warrantyDays: 90 });

  const twice = makeItem(6, { modelId: iphone13, category: "phone", ownership: "stock", branchId: seedIds.teknoMerkez, origin: "tr", listPrice: 3_000_000, cost: 2_400_000, identifiers: [{ kind: "imei", value: imeiFrom(900_007) }], createdAt: daysAgo(200) });
  purchaseOf(twice, daysAgo(200), { id: dealSeed.boughtTwiceFirst, sellerName: "Zeynep Kaya", contactId: null, nationalId: "12345678950" });
  saleOf(twice, daysAgo(150), { id: dealSeed.boughtTwiceSale, buyerName: "Gizem Polat", contactId: null });
  twice.cost = 2_400_000;
  purchaseOf(twice, daysAgo(40), { id: dealSeed.boughtTwiceSecond, sellerName: "Emre Şahin", contactId: null, nationalId: "98765432106" });

  const costly = makeItem(7, { modelId: iphone14, category: "phone", ownership: "stock", branchId: seedIds.teknoKadikoy, origin: "tr", listPrice: 950_000, cost: 1_000_000, minPrice: 900_000, identifiers: [{ kind: "imei", value: imeiFrom(900_008) }, { kind: "serial", value: "F2LXK9ABCD12" }], createdAt: daysAgo(20) });
  purchaseOf(costly, daysAgo(20));

  const laptop = makeItem(8, { modelId: catalogueModelNamed("Apple", "MacBook Air 13 M1").id, category: "laptop", ownership: "stock", branchId: seedIds.teknoBornova, origin: "tr", identifiers: [{ kind: "serial", value: "C02FK1ABQ6L4" }], createdAt: daysAgo(15) });
  purchaseOf(laptop, daysAgo(15));

  const resold = makeItem(9, { modelId: galaxy, category: "phone", ownership: "stock", branchId: seedIds.teknoMerkez, identifiers: [{ kind: "imei", value: imeiFrom(900_009) }, { kind: "imei", value: imeiFrom(900_010) }], createdAt: daysAgo(90) });
  purchaseOf(resold, daysAgo(90));
  const first = saleOf(resold, daysAgo(50));
  applyVoid(state, first, "Müşteri vazgeçti");
  first.voidedAt = daysAgo(49);
  saleOf(resold, daysAgo(45));

  // The bulk: about 800 devices over the three open branches.
  const usedOwn = new Set();
  for (let n = 10; n <= 800; n += 1) {
    const roll = random();
    const ownership = roll < 0.6 ? "stock" : roll < 0.85 ? "sold" : "customer";
    const item = makeItem(n);
    if (item.modelId.startsWith("6d0de200")) usedOwn.add(item.modelId);
    if (ownership === "customer") {
      item.ownership = "customer";
      item.contactId = contacts.length ? contacts[n % contacts.length].id : null;
      item.listPrice = null;
      item.cost = null;
      item.minPrice = null;
      continue;
    }
    const bought = Date.parse(item.createdAt);
    purchaseOf(item, item.createdAt);
    if (ownership === "sold") {
      const at = new Date(Math.min(now - 3_600_000, bought + (1 + Math.floor(random() * 60)) * 86_400_000)).toISOString();
      if (chance(0.08)) {
        const voided = saleOf(item, at);
        applyVoid(state, voided, pick(["Müşteri vazgeçti", "Yanlış cihaz seçildi", "Fiyat hatalı girildi"]));
      }
      saleOf(item, new Date(Date.parse(at) + 3_600_000).toISOString());
    } else if (chance(0.03)) {
      const at = new Date(bought + 86_400_000).toISOString();
      applyVoid(state, saleOf(item, at), "İade edildi");
    }
  }
  // Every own model but the ring is in use; the first by exactly two devices.
  const own1 = ownModelSeedId(1);
  const ownUsers = [...state.items.values()].filter((i) => i.modelId === own1);
  for (const extra of ownUsers.slice(2)) extra.modelId = pool[0].id;
  for (let i = ownUsers.length; i < 2; i += 1) state.items.get(seededId("17e50000", 10 + i)).modelId = own1;
  for (const item of state.items.values()) if (item.modelId === UNUSED_RING_MODEL_ID) item.modelId = pool[0].id;
  void usedOwn;

  // A few customers' devices of the repairs-only shop.
  const mavi = catalogueModelNamed("Apple", "iPhone 12").id;
  for (let n = 1; n <= 6; n += 1) {
    addDevice(state, seedIds.maviShop, {
      id: seededId("17e5a000", n), branchId: seedIds.maviMerkez, modelId: n === 6 ? ownModelSeedId(100) : mavi, category: "phone",
      attributes: { storageGb: 128 }, ownership: "customer", identifiers: [{ kind: "imei", value: imeiFrom(950_000 + n) }], createdAt: daysAgo(n * 7),
    });
  }
}
