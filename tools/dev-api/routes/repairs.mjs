// Repair tickets: the list with its views, counts, search and due filters; one
// ticket; intake and edits; status moves with undo; parts; payments; delivery;
// the tracking code and the lock code.
import { randomBytes, randomUUID } from "node:crypto";
import { requireShop, visibleBranches } from "../lib/access.mjs";
import { apiError, paginate, requireId, uuidPattern } from "../lib/http.mjs";
import { postLine, recordPayment } from "../lib/ledger.mjs";
import { addDays, istanbulDay, recordsOf } from "../lib/clock.mjs";
import {
  isClosedRepair,
  repairsOfContact,
  itemWarranty,
  repairAnswer,
  repairContact,
  repairDevice,
  repairListItem,
  repairPaid,
  repairPayments,
  repairsOf,
  repairLedgerFields,
} from "../lib/repairStore.mjs";
import { contactFacts } from "./contacts.mjs";
import { addDevice, checkItemInput, itemSummary } from "./stock.mjs";
import { seedRepairs } from "./repairSeed.mjs";

export { seedRepairs };

export const REPAIR_STATUSES = [
  "received",
  "diagnosing",
  "awaiting_approval",
  "awaiting_parts",
  "in_repair",
  "ready",
  "delivered",
  "returned_unrepaired",
];
const VIEWS = ["open", "active", "waiting", "ready", "closed"];
const SORTS = ["newest", "oldest", "promised"];
const DUES = ["overdue", "today"];
export const DEVICE_CATEGORIES = ["phone", "tablet", "laptop", "desktop", "smartwatch", "earbuds", "smart_ring", "console", "controller", "powerbank", "other"];
export const FAULT_CODES = [
  "screen_broken", "no_display", "touch", "battery", "charging", "no_power", "shutting_down", "back_glass", "camera",
  "speaker", "earpiece", "microphone", "biometrics", "liquid_damage", "no_signal", "wifi_bluetooth", "buttons",
  "vibration", "overheating", "software", "frame", "screen", "keyboard", "touchpad", "fan_overheating", "charger",
  "hinge", "storage_drive", "ram", "motherboard", "virus_cleanup", "data_recovery", "upgrade", "hdmi", "thermal_paste",
  "disc_drive", "controller_drift", "case_strap", "pairing",
];
export const ACCESSORY_CODES = [
  "charger", "cable", "case", "screen_protector", "sim", "memory_card", "stylus", "earphones", "strap", "controller",
  "mouse", "bag", "box", "invoice", "warranty_card", "keyboard",
];
const MAX_AMOUNT = 10_000_000_000;

// Body checks ------------------------------------------------------------------------

const refuse = (field, message) => apiError(400, "validation_failed", message ? { field, message } : { field });
const has = (body, key) => body !== null && typeof body === "object" && Object.prototype.hasOwnProperty.call(body, key);
const isBlank = (value) => typeof value === "string" && value.trim() === "";

function textOf(value, field, max, { min = 0 } = {}) {
  if (typeof value !== "string") throw refuse(field);
  const text = value.trim();
  if ([...text].length < min || [...text].length > max) throw refuse(field);
  return text;
}

/** Optional text: absent or blank is none. */
function optionalText(value, field, max) {
  if (value === undefined || value === null || isBlank(value)) return null;
  return textOf(value, field, max);
}

function intIn(value, field, min, max) {
  if (!Number.isInteger(value) || value < min || value > max) throw refuse(field);
  return value;
}

function optionalAmount(value, field) {
  if (value === undefined || value === null) return null;
  return intIn(value, field, 0, Number.MAX_SAFE_INTEGER);
}

const INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(?:\.\d+)?(?:Z|[+-]\d{2}:\d{2})$/;

function optionalInstant(value, field) {
  if (value === undefined || value === null) return null;
  if (typeof value !== "string" || !INSTANT.test(value) || Number.isNaN(Date.parse(value))) throw refuse(field);
  return new Date(value).toISOString();
}

function codeList(value, field, codes, max = Infinity) {
  if (value === undefined) return [];
  if (!Array.isArray(value) || value.length > max || !value.every((code) => codes.includes(code))) throw refuse(field);
  return [...new Set(value)];
}

function customList(value, field) {
  if (value === undefined) return [];
  if (!Array.isArray(value) || value.length > 10) throw refuse(field);
  return [...new Set(value.map((text) => textOf(text, field, 60, { min: 1 })))];
}

const isValidPattern = (text) => {
  const parts = text.split("-");
  return parts.length >= 4 && parts.every((p) => /^[1-9]$/.test(p)) && new Set(parts).size === parts.length;
};

export function passcodeOf(value, { nullable = false } = {}) {
  if (value === undefined) return undefined;
  if (value === null) {
    if (nullable) return null;
    throw refuse("passcode");
  }
  const ok =
    value &&
    typeof value.value === "string" &&
    ((value.kind === "pin" && /^\d{4,16}$/.test(value.value)) ||
      (value.kind === "password" && value.value.length >= 1 && value.value.length <= 64) ||
      (value.kind === "pattern" && isValidPattern(value.value)));
  if (!ok) throw refuse("passcode", value?.kind === "pattern" ? "invalid pattern" : undefined);
  return { kind: value.kind, value: value.value };
}

// Devices ---------------------------------------------------------------------------------

/** The device of an `item` field: a known one, or a new one to record with the repair. Writes nothing. */
function resolveItem(state, shopId, item) {
  if (item && typeof item === "object" && has(item, "itemId") && !(state.items instanceof Map && state.items.has(String(item.itemId).toLowerCase()))) {
    // A device known only from an earlier repair (no device store entry) is still the shop's.
    const earlier = typeof item.itemId === "string" && repairsOf(state).find((r) => r.shopId === shopId && r.itemId === item.itemId.toLowerCase());
    if (earlier) return { itemId: earlier.itemId, ...repairDevice(state, earlier), isNew: false };
  }
  const checked = checkItemInput(state, shopId, item);
  if (checked.existing) return { itemId: checked.existing.id, ...itemSummary(state, checked.existing), isNew: false };
  return { fields: checked.fields, isNew: true };
}

/** Records a new device with the repair: a customer's device in the device store. */
function recordDevice(state, shopId, contactId, branchId, resolved) {
  if (!resolved.isNew) return resolved;
  const item = addDevice(state, shopId, { ...resolved.fields, ownership: "customer", contactId, branchId });
  return { itemId: item.id, ...itemSummary(state, item), isNew: true };
}

// Contacts ---------------------------------------------------------------------------------

function knownContact(state, shopId, contactId) {
  const contacts = recordsOf(state.contacts);
  const found = contacts.find((c) => c && c.id === contactId && (c.shopId === undefined || c.shopId === shopId) && !c.deleted);
  if (found) return { id: found.id, name: found.name, phone: found.phone ?? null };
  if (state.contacts !== undefined) return null;
  // Without a contacts store, the contacts the repairs already name are the known ones.
  const repair = repairsOf(state).find((r) => r.shopId === shopId && r.contactId === contactId);
  return repair ? repairContact(state, repair) : null;
}

// Intake fields --------------------------------------------------------------------------------

/** The fields of a create body, every rule applied; absent optional fields come back as null. */
function intakeFields(body) {
  return {
    faults: codeList(body.faults, "faults", FAULT_CODES, 12),
    customFaults: customList(body.customFaults, "customFaults"),
    faultNote: optionalText(body.faultNote, "faultNote", 1000),
    accessories: codeList(body.accessories, "accessories", ACCESSORY_CODES),
    customAccessories: customList(body.customAccessories, "customAccessories"),
    preexistingDamage: optionalText(body.preexistingDamage, "preexistingDamage", 500),
    passcode: passcodeOf(body.passcode) ?? null,
    promisedAt: optionalInstant(body.promisedAt, "promisedAt"),
    promisedUntil: optionalInstant(body.promisedUntil, "promisedUntil"),
    promisedAllDay: body.promisedAllDay === undefined ? false : boolOf(body.promisedAllDay, "promisedAllDay"),
    estimate: optionalAmount(body.estimate, "estimate"),
    estimateMax: optionalAmount(body.estimateMax, "estimateMax"),
  };
}

function boolOf(value, field) {
  if (typeof value !== "boolean") throw refuse(field);
  return value;
}

/** The rules between fields, on the record as it would stand. */
function crossCheck(record) {
  if (record.faults.length === 0 && !record.faultNote) throw refuse("faults", "fault required");
  if (record.estimateMax !== null && (record.estimate === null || record.estimateMax < record.estimate)) {
    throw refuse("estimateMax", "range must be min ≤ max");
  }
  if (record.promisedUntil !== null && (record.promisedAt === null || Date.parse(record.promisedUntil) < Date.parse(record.promisedAt))) {
    throw refuse("promisedUntil", "window must be start ≤ end");
  }
}

const splitCodes = (list, codes) => ({ codes: list.filter((x) => codes.includes(x)), custom: list.filter((x) => !codes.includes(x)) });

export function newTrackCode() {
  return randomBytes(6).toString("base64url");
}

function memberName(state, user) {
  return state.users.get(user.id)?.name ?? user.name ?? "";
}

// Views ------------------------------------------------------------------------------------------

const ACTIVE = ["received", "diagnosing", "in_repair"];
const WAITING = ["awaiting_approval", "awaiting_parts"];

export function inView(repair, view) {
  const closed = isClosedRepair(repair);
  switch (view) {
    case "open":
      return !closed;
    case "active":
      return !closed && ACTIVE.includes(repair.status);
    case "waiting":
      return !closed && WAITING.includes(repair.status);
    case "ready":
      return !closed && (repair.status === "ready" || repair.status === "returned_unrepaired");
    case "closed":
      return closed;
    default:
      return repair.status === view;
  }
}

const promisedEnd = (repair) => repair.promisedUntil ?? repair.promisedAt;

/** Late: a timed promise once its instant passed; a day promise once its Istanbul day is over. */
export function isOverdueRepair(repair, now = new Date()) {
  if (isClosedRepair(repair)) return false;
  const end = promisedEnd(repair);
  if (!end) return false;
  if (!repair.promisedAllDay) return Date.parse(end) < now.getTime();
  return istanbulDay(end) < istanbulDay(now);
}

export function isDueToday(repair, now = new Date()) {
  const end = promisedEnd(repair);
  return !isClosedRepair(repair) && Boolean(end) && istanbulDay(end) === istanbulDay(now);
}

/** Turkish case folding: "İSMAİL", "ismail" and "İsmail" read alike. */
export function fold(text) {
  return String(text).toLocaleLowerCase("tr-TR").replace(/ı/g, "i").normalize("NFC");
}

function matchesSearch(state, repair, q) {
  const needle = fold(q);
  const hashless = q.replace(/^#/, "");
  if (/^\d+$/.test(hashless) && String(repair.ticketNo) === hashless) return true;
  const compact = q.replace(/\s+/g, "").toUpperCase();
  const device = repairDevice(state, repair);
  if (compact.length >= 3 && device.identifiers.some((x) => x.value.toUpperCase().includes(compact))) return true;
  const contact = repairContact(state, repair);
  if (fold(contact.name).includes(needle)) return true;
  const digits = q.replace(/\D/g, "").replace(/^0+/, "");
  if (digits.length >= 3 && /^[\d\s()+-]+$/.test(q) && contact.phone && contact.phone.replace(/\D/g, "").includes(digits)) return true;
  return false;
}

function sorter(sort) {
  const newest = (a, b) => b.createdAt.localeCompare(a.createdAt) || b.ticketNo - a.ticketNo;
  if (sort === "oldest") return (a, b) => -newest(a, b);
  if (sort === "promised") {
    return (a, b) => {
      const pa = a.promisedAt ? Date.parse(a.promisedAt) : null;
      const pb = b.promisedAt ? Date.parse(b.promisedAt) : null;
      if (pa === null && pb === null) return newest(a, b);
      if (pa === null) return 1;
      if (pb === null) return -1;
      return pa - pb || newest(a, b);
    };
  }
  return newest;
}

/** The branches whose repairs the caller sees under the x-branch-id it sent. */
function listedBranches(shop, member, req) {
  const visible = visibleBranches(shop, member).map((b) => b.id);
  const header = req.headers["x-branch-id"];
  if (typeof header === "string" && header !== "") return visible.includes(header) ? [header] : [];
  return visible;
}

function requireRepair(state, shop, member, params) {
  const repairId = requireId(params.repairId);
  const repair = state.repairs.get(repairId);
  const visible = visibleBranches(shop, member).map((b) => b.id);
  if (!repair || repair.shopId !== shop.id || !visible.includes(repair.branchId)) throw apiError(404, "not_found");
  return repair;
}

function requireOpen(repair) {
  if (isClosedRepair(repair)) throw apiError(409, "repair_closed");
}

function addEvent(state, repair, user, toStatus, note = null) {
  const event = { id: randomUUID(), toStatus, note, by: memberName(state, user), createdAt: new Date().toISOString(), from: repair.status };
  repair.events.push(event);
  repair.status = toStatus;
  return event;
}

function warrantyEnd(deliveredAt, days) {
  return days > 0 ? addDays(istanbulDay(deliveredAt), days) : null;
}

// Routes ------------------------------------------------------------------------------------------

export function repairsRoutes(router, state) {
  // The contact detail lists a contact's repairs as list rows.
  contactFacts.repairs = repairsOfContact;
  const answer = (repair, extra = {}) => ({ body: { repair: repairAnswer(state, repair), ...extra } });

  router.add("GET", "/v1/shops/:shopId/repairs", ({ user, params, query, req }) => {
    const { shop, member } = requireShop(state, params, user);
    const status = query.get("status");
    const sort = query.get("sort") ?? "newest";
    const due = query.get("due");
    const contactId = query.get("contactId");
    const q = (query.get("q") ?? "").trim();
    if (status !== null && !VIEWS.includes(status) && !REPAIR_STATUSES.includes(status)) throw refuse("status");
    if (!SORTS.includes(sort)) throw refuse("sort");
    if (due !== null && !DUES.includes(due)) throw refuse("due");
    if ([...q].length > 60) throw refuse("q");
    if (contactId !== null && !uuidPattern.test(contactId)) throw refuse("contactId");
    const branches = listedBranches(shop, member, req);
    const mine = repairsOf(state).filter((r) => r.shopId === shop.id && branches.includes(r.branchId));
    const counts = Object.fromEntries(VIEWS.map((view) => [view, mine.filter((r) => inView(r, view)).length]));
    const now = new Date();
    const listed = mine
      .filter((r) => status === null || inView(r, status))
      .filter((r) => contactId === null || r.contactId === contactId.toLowerCase())
      .filter((r) => due === null || (due === "overdue" ? isOverdueRepair(r, now) : isDueToday(r, now)))
      .filter((r) => q === "" || matchesSearch(state, r, q))
      .sort(sorter(sort));
    const { page, next } = paginate(listed, query, state.config.pageSize);
    return { body: { repairs: page.map((r) => repairListItem(state, r)), counts, next } };
  });

  router.add("POST", "/v1/shops/:shopId/repairs", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    if (!body || typeof body !== "object") throw refuse("body");
    if (typeof body.branchId !== "string" || !uuidPattern.test(body.branchId)) throw refuse("branchId");
    const branch = visibleBranches(shop, member).find((b) => b.id === body.branchId.toLowerCase());
    if (!branch || branch.closed || branch.locked) throw apiError(403, "forbidden", { field: "branchId" });
    if (typeof body.contactId !== "string" || !uuidPattern.test(body.contactId)) throw refuse("contactId");
    const fields = intakeFields(body);
    const record = {
      ...fields,
      faults: [...fields.faults, ...fields.customFaults.filter((text) => !fields.faults.includes(text))],
      accessories: [...fields.accessories, ...fields.customAccessories.filter((text) => !fields.accessories.includes(text))],
    };
    crossCheck(record);
    if (body.warrantyOfRepairId !== undefined && (typeof body.warrantyOfRepairId !== "string" || !uuidPattern.test(body.warrantyOfRepairId))) {
      throw refuse("warrantyOfRepairId");
    }
    const contact = knownContact(state, shop.id, body.contactId.toLowerCase());
    if (!contact) throw apiError(404, "not_found", { field: "contactId" });
    const device = resolveItem(state, shop.id, body.item);
    let warrantyOfRepairId = null;
    if (body.warrantyOfRepairId !== undefined) {
      const warranty = device.isNew ? null : itemWarranty(state, shop.id, device.itemId);
      if (!warranty || warranty.repairId !== body.warrantyOfRepairId.toLowerCase()) throw apiError(422, "warranty_invalid");
      warrantyOfRepairId = warranty.repairId;
    }
    const recorded = recordDevice(state, shop.id, contact.id, branch.id, device);
    const ticketNo = repairsOf(state).filter((r) => r.shopId === shop.id).reduce((max, r) => Math.max(max, r.ticketNo), 1000) + 1;
    const now = new Date().toISOString();
    const repair = {
      id: randomUUID(),
      shopId: shop.id,
      ticketNo,
      branchId: branch.id,
      status: "received",
      createdAt: now,
      contactId: contact.id,
      contact,
      itemId: recorded.itemId,
      device: recorded.device,
      category: recorded.category,
      identifiers: recorded.identifiers,
      faults: record.faults,
      faultNote: record.faultNote,
      accessories: record.accessories,
      preexistingDamage: record.preexistingDamage,
      passcode: record.passcode,
      promisedAt: record.promisedAt,
      promisedUntil: record.promisedUntil,
      promisedAllDay: record.promisedAllDay,
      estimate: record.estimate,
      estimateMax: record.estimateMax,
      approvedPrice: null,
      finalPrice: null,
      deliveredAt: null,
      warrantyDays: null,
      warrantyUntil: null,
      warrantyOfRepairId,
      trackCode: newTrackCode(),
      parts: [],
      payments: [],
      events: [],
    };
    repair.events.push({ id: randomUUID(), toStatus: "received", note: null, by: memberName(state, user), createdAt: now, from: null });
    state.repairs.set(repair.id, repair);
    return { status: 201, ...answer(repair) };
  });

  router.add("GET", "/v1/shops/:shopId/repairs/:repairId", ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user);
    return answer(requireRepair(state, shop, member, params));
  });

  router.add("PATCH", "/v1/shops/:shopId/repairs/:repairId", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const repair = requireRepair(state, shop, member, params);
    if (!body || typeof body !== "object") throw refuse("body");
    const next = {};
    const current = { faults: splitCodes(repair.faults, FAULT_CODES), accessories: splitCodes(repair.accessories, ACCESSORY_CODES) };
    if (has(body, "faults") || has(body, "customFaults")) {
      const codes = has(body, "faults") ? codeList(body.faults, "faults", FAULT_CODES, 12) : current.faults.codes;
      const custom = has(body, "customFaults") ? customList(body.customFaults, "customFaults") : current.faults.custom;
      next.faults = [...codes, ...custom.filter((text) => !codes.includes(text))];
    }
    if (has(body, "accessories") || has(body, "customAccessories")) {
      const codes = has(body, "accessories") ? codeList(body.accessories, "accessories", ACCESSORY_CODES) : current.accessories.codes;
      const custom = has(body, "customAccessories") ? customList(body.customAccessories, "customAccessories") : current.accessories.custom;
      next.accessories = [...codes, ...custom.filter((text) => !codes.includes(text))];
    }
    // Absent leaves a field as it is; null (or a blank text) clears it.
    if (has(body, "faultNote")) next.faultNote = optionalText(body.faultNote, "faultNote", 1000);
    if (has(body, "preexistingDamage")) next.preexistingDamage = optionalText(body.preexistingDamage, "preexistingDamage", 500);
    if (has(body, "passcode")) next.passcode = passcodeOf(body.passcode, { nullable: true });
    if (has(body, "promisedAt")) next.promisedAt = optionalInstant(body.promisedAt, "promisedAt");
    if (has(body, "promisedUntil")) next.promisedUntil = optionalInstant(body.promisedUntil, "promisedUntil");
    if (has(body, "promisedAllDay")) next.promisedAllDay = boolOf(body.promisedAllDay, "promisedAllDay");
    if (has(body, "estimate")) next.estimate = optionalAmount(body.estimate, "estimate");
    if (has(body, "estimateMax")) next.estimateMax = optionalAmount(body.estimateMax, "estimateMax");
    if (has(body, "finalPrice")) next.finalPrice = intIn(body.finalPrice, "finalPrice", 0, MAX_AMOUNT);
    if (has(body, "warrantyDays")) next.warrantyDays = intIn(body.warrantyDays, "warrantyDays", 0, 730);
    crossCheck({ ...repair, ...next });

    let contact = null;
    if (has(body, "contactId")) {
      if (typeof body.contactId !== "string" || !uuidPattern.test(body.contactId)) throw refuse("contactId");
      const contactId = body.contactId.toLowerCase();
      if (contactId !== repair.contactId) {
        contact = knownContact(state, shop.id, contactId);
        if (!contact) throw apiError(404, "not_found", { field: "contactId" });
        if (repairPayments(state, repair).some((p) => !p.voidedAt)) throw apiError(409, "repair_has_payments");
      }
    }
    let device = null;
    if (has(body, "item")) device = resolveItem(state, shop.id, body.item);
    if (has(body, "finalPrice")) {
      if (!isClosedRepair(repair)) throw refuse("finalPrice");
      if (next.finalPrice < repairPaid(state, repair)) throw apiError(422, "overpaid");
    }
    if (has(body, "warrantyDays") && repair.status !== "delivered") throw refuse("warrantyDays");

    // Every check passed: apply in one step.
    if (isClosedRepair(repair)) {
      // A closed repair's price is on its customer's account: follow a new price or a new customer.
      const oldPrice = repair.finalPrice ?? 0;
      const newPrice = next.finalPrice ?? oldPrice;
      if (contact) {
        postRepairLine(repair, user, -oldPrice);
        postRepairLine(repair, user, newPrice, contact.id);
      } else {
        postRepairLine(repair, user, newPrice - oldPrice);
      }
    }
    Object.assign(repair, next);
    if (has(body, "warrantyDays")) repair.warrantyUntil = warrantyEnd(repair.deliveredAt, repair.warrantyDays);
    if (contact) {
      repair.contactId = contact.id;
      repair.contact = contact;
    }
    if (device) {
      const recorded = recordDevice(state, shop.id, repair.contactId, repair.branchId, device);
      Object.assign(repair, { itemId: recorded.itemId, device: recorded.device, category: recorded.category, identifiers: recorded.identifiers });
    }
    return answer(repair);
  });

  router.add("POST", "/v1/shops/:shopId/repairs/:repairId/status/undo", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const repair = requireRepair(state, shop, member, params);
    if (typeof body?.eventId !== "string" || !uuidPattern.test(body.eventId)) throw refuse("eventId");
    requireOpen(repair);
    const last = repair.events.at(-1);
    if (!last || last.id !== body.eventId.toLowerCase() || last.from === null || last.kind === "deliver") {
      throw apiError(409, "repair_changed");
    }
    repair.events.pop();
    repair.status = last.from;
    if (last.toStatus === "awaiting_approval") repair.approvedPrice = last.previousApproved ?? null;
    return answer(repair);
  });

  router.add("POST", "/v1/shops/:shopId/repairs/:repairId/status", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const repair = requireRepair(state, shop, member, params);
    const to = body?.to;
    if (!REPAIR_STATUSES.includes(to) || to === "delivered") throw refuse("to");
    const note = optionalText(body.note, "note", 500);
    let price = null;
    if (to === "awaiting_approval") {
      if (body.price === undefined || body.price === null) throw refuse("price", "price required");
      price = intIn(body.price, "price", 0, MAX_AMOUNT);
    } else if (body.price !== undefined) {
      throw refuse("price");
    }
    requireOpen(repair);
    const previousApproved = repair.approvedPrice;
    const event = addEvent(state, repair, user, to, note);
    if (price !== null) {
      event.previousApproved = previousApproved;
      repair.approvedPrice = price;
    }
    return answer(repair, { eventId: event.id });
  });

  router.add("POST", "/v1/shops/:shopId/repairs/:repairId/parts", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const repair = requireRepair(state, shop, member, params);
    const name = textOf(body?.name, "name", 80, { min: 1 });
    const qty = body.qty === undefined ? 1 : intIn(body.qty, "qty", 1, 999);
    const unitCost = body.unitCost === undefined || body.unitCost === null ? null : intIn(body.unitCost, "unitCost", 0, MAX_AMOUNT);
    requireOpen(repair);
    repair.parts.push({ id: randomUUID(), name, qty, unitCost });
    return answer(repair);
  });

  router.add("DELETE", "/v1/shops/:shopId/repairs/:repairId/parts/:partId", ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user);
    const repair = requireRepair(state, shop, member, params);
    const partId = requireId(params.partId);
    const index = repair.parts.findIndex((p) => p.id === partId);
    if (index < 0) throw apiError(404, "not_found");
    requireOpen(repair);
    repair.parts.splice(index, 1);
    return answer(repair);
  });

  const paymentOf = (entry, field) => {
    if (!entry || typeof entry !== "object") throw refuse(field);
    const amount = intIn(entry.amount, field, 1, MAX_AMOUNT);
    if (!["cash", "card", "transfer"].includes(entry.method)) throw refuse(field);
    const direction = entry.direction === undefined ? "in" : entry.direction;
    if (direction !== "in" && direction !== "out") throw refuse(field);
    return { amount, method: entry.method, direction };
  };

  // Money goes through the ledger, so the customer's account shows it and a void can reverse it.
  const bookPayment = (repair, user, payment) =>
    recordPayment(state, { ...repairLedgerFields(repair), by: memberName(state, user), ...payment });

  /** A change of what the customer owes for a repair, on their account. */
  const postRepairLine = (repair, user, amount, contactId = repair.contactId) => {
    if (amount === 0) return;
    postLine(state, {
      shopId: repair.shopId,
      contactId,
      source: "repair",
      amount,
      repairId: repair.id,
      ticketNo: repair.ticketNo,
      branchId: repair.branchId,
      by: memberName(state, user),
    });
  };

  router.add("POST", "/v1/shops/:shopId/repairs/:repairId/payments", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const repair = requireRepair(state, shop, member, params);
    const payment = paymentOf(body, "amount");
    requireOpen(repair);
    bookPayment(repair, user, payment);
    return answer(repair);
  });

  router.add("POST", "/v1/shops/:shopId/repairs/:repairId/deliver", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const repair = requireRepair(state, shop, member, params);
    if (body?.outcome !== "repaired" && body?.outcome !== "unrepaired") throw refuse("outcome");
    const finalPrice = intIn(body.finalPrice, "finalPrice", 0, MAX_AMOUNT);
    const warrantyDays = body.warrantyDays === undefined ? null : intIn(body.warrantyDays, "warrantyDays", 0, 730);
    if (body.payments !== undefined && (!Array.isArray(body.payments) || body.payments.length > 5)) throw refuse("payments");
    const payments = (body.payments ?? []).map((p) => paymentOf(p, "payments"));
    if (body.note !== undefined) optionalText(body.note, "note", 500);
    requireOpen(repair);
    if (repair.status !== "ready" && repair.status !== "returned_unrepaired") throw apiError(409, "repair_changed");
    const paid = repairPaid(state, repair);
    const incoming = payments.filter((p) => p.direction === "in").reduce((s, p) => s + p.amount, 0);
    const outgoing = payments.filter((p) => p.direction === "out").reduce((s, p) => s + p.amount, 0);
    const owed = Math.max(0, finalPrice - paid);
    const excess = Math.max(0, paid - finalPrice);
    if (incoming > owed || outgoing > excess) throw apiError(422, "overpaid");
    // The price goes on the account first, then the money taken or given back against it.
    postRepairLine(repair, user, finalPrice);
    for (const payment of payments) bookPayment(repair, user, payment);
    const now = new Date().toISOString();
    const event = addEvent(state, repair, user, body.outcome === "repaired" ? "delivered" : "returned_unrepaired");
    event.kind = "deliver";
    repair.deliveredAt = now;
    repair.finalPrice = finalPrice;
    repair.warrantyDays = body.outcome === "repaired" ? warrantyDays : null;
    repair.warrantyUntil = body.outcome === "repaired" ? warrantyEnd(now, warrantyDays ?? 0) : null;
    return answer(repair);
  });

  router.add("POST", "/v1/shops/:shopId/repairs/:repairId/track-code", ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user);
    const repair = requireRepair(state, shop, member, params);
    repair.trackCode = newTrackCode();
    return answer(repair);
  });

  router.add("GET", "/v1/shops/:shopId/repairs/:repairId/passcode", ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user);
    const repair = requireRepair(state, shop, member, params);
    if (!repair.passcode) throw apiError(404, "not_found");
    return { body: { kind: repair.passcode.kind, value: repair.passcode.value } };
  });
}
