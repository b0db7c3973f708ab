// Buying a second-hand device from a person (or knowingly from nobody): the device
// goes into the body's branch's stock with what the shop recorded about it, unless
// e-Devlet reported it stolen or lost.
import { requireShop, visibleBranches } from "../lib/access.mjs";
import { apiError } from "../lib/http.mjs";
import { PAYMENT_METHODS, postLine, recordPayment } from "../lib/ledger.mjs";
import { isValidNationalId } from "../lib/people.mjs";
import { liveContact } from "./contacts.mjs";
import { imeiCheckOf, latestImeiCheck } from "./registry.mjs";
import { DEVICE_CONDITIONS, addDevice, addPurchase, checkItemInput } from "./stock.mjs";

const REGISTRY_RESULTS = ["registered", "unregistered", "stolen"];
const MAX_KURUS = 10_000_000_000;
const DAY = /^\d{4}-\d{2}-\d{2}$/;

const invalid = (field, message) => apiError(400, "validation_failed", message ? { field, message } : { field });
const isKurus = (value, min) => Number.isInteger(value) && value >= min && value <= MAX_KURUS;
const isDay = (value) => typeof value === "string" && DAY.test(value) && !Number.isNaN(Date.parse(`${value}T00:00:00Z`));

function optionalDay(value, field) {
  if (value === undefined) return undefined;
  if (!isDay(value)) throw invalid(field);
  return value;
}

function checkSimUse(value, origin) {
  if (value === undefined) return [];
  if (!Array.isArray(value) || value.length > 2) throw invalid("simUse");
  if (value.length > 0 && origin !== "abroad") throw invalid("simUse", "only for devices from abroad");
  return value.map((entry) => {
    const imei = typeof entry?.imei === "string" ? entry.imei.replace(/\D/g, "") : "";
    if (imei === "") throw invalid("simUse");
    const since = optionalDay(entry.since, "simUse");
    const registeredAt = optionalDay(entry.registeredAt, "simUse");
    const unknown = entry.unknown ?? false;
    const registered = entry.registered ?? false;
    if (typeof unknown !== "boolean" || typeof registered !== "boolean") throw invalid("simUse");
    if (since && unknown) throw invalid("simUse", "a date or unknown, not both");
    if (registered ? since || unknown : registeredAt) throw invalid("simUse", "registered, or a window");
    return { imei, since, unknown, registered, registeredAt };
  });
}

function checkDetails(details) {
  if (!details || typeof details !== "object") throw invalid("details");
  if (!DEVICE_CONDITIONS.includes(details.condition)) throw invalid("condition");
  const refurbished = details.refurbished ?? false;
  if (typeof refurbished !== "boolean") throw invalid("refurbished");
  if (refurbished && details.condition === "new") throw invalid("refurbished", "a refurbished device has a wear grade");
  const origin = details.origin ?? "tr";
  if (origin !== "tr" && origin !== "abroad") throw invalid("origin");
  const battery = details.batteryHealth;
  if (battery !== undefined && !(Number.isInteger(battery) && battery >= 0 && battery <= 100)) throw invalid("batteryHealth");
  const box = details.boxContents ?? [];
  if (!Array.isArray(box) || box.length > 20) throw invalid("boxContents");
  const boxContents = box.map((text) => {
    const trimmed = typeof text === "string" ? text.trim() : "";
    if (trimmed === "" || [...trimmed].length > 60) throw invalid("boxContents");
    return trimmed;
  });
  let note = null;
  if (details.note !== undefined) {
    if (typeof details.note !== "string" || [...details.note.trim()].length > 500) throw invalid("note");
    note = details.note.trim() || null;
  }
  for (const field of ["listPrice", "minPrice"]) {
    if (details[field] !== undefined && !isKurus(details[field], 0)) throw invalid(field);
  }
  return {
    condition: details.condition,
    refurbished,
    origin,
    simUse: checkSimUse(details.simUse, origin),
    batteryHealth: battery ?? null,
    warrantyEnd: optionalDay(details.warrantyEnd, "warrantyEnd") ?? null,
    boxContents,
    note,
    listPrice: details.listPrice ?? null,
    minPrice: details.minPrice ?? null,
  };
}

function checkPayments(value, price) {
  const payments = value ?? [];
  if (!Array.isArray(payments) || payments.length > 3) throw invalid("payments");
  for (const payment of payments) {
    if (!PAYMENT_METHODS.includes(payment?.method) || !isKurus(payment.amount, 1)) throw invalid("payments");
  }
  const paid = payments.reduce((sum, p) => sum + p.amount, 0);
  if (paid > price) throw invalid("payments", "payments above the total");
  return { payments: payments.map(({ method, amount }) => ({ method, amount })), paid };
}

function checkRegistry(state, shopId, body) {
  if (body.edevletResult !== undefined && !REGISTRY_RESULTS.includes(body.edevletResult)) throw invalid("edevletResult");
  const results = body.edevletResults ?? [];
  if (!Array.isArray(results) || results.length > 2) throw invalid("edevletResults");
  return results.map((entry) => {
    const imei = typeof entry?.imei === "string" ? entry.imei.replace(/\D/g, "") : "";
    if (imei === "" || !REGISTRY_RESULTS.includes(entry.result)) throw invalid("edevletResults");
    if (entry.queryId !== undefined) {
      const check = typeof entry.queryId === "string" ? imeiCheckOf(state, shopId, entry.queryId) : null;
      if (!check || check.imei !== imei) throw apiError(422, "imei_check_invalid", { imei });
    }
    return { ...entry, imei };
  });
}

const imeisOf = (identifiers) => identifiers.filter((r) => r.kind === "imei").map((r) => r.value);

export function devicePurchaseRoutes(router, state) {
  router.add("POST", "/v1/shops/:shopId/purchases", ({ params, user, body: given }) => {
    const body = given && typeof given === "object" ? given : {};
    const { shop, member } = requireShop(state, params, user);
    const branch = visibleBranches(shop, member).find((b) => b.id === body?.branchId);
    if (!branch || branch.closed || branch.locked) throw invalid("branchId");
    const contact = body.contactId === undefined ? null : liveContact(state, shop.id, body.contactId);
    if (body.nationalId !== undefined && !(typeof body.nationalId === "string" && isValidNationalId(body.nationalId))) {
      throw invalid("nationalId");
    }
    if (body.seller !== undefined && body.seller !== "person" && body.seller !== "supplier") throw invalid("seller");
    if (!isKurus(body.price, 1)) throw invalid("price");
    const { payments, paid } = checkPayments(body.payments, body.price);
    const details = checkDetails(body.details);
    const results = checkRegistry(state, shop.id, body);
    const checked = checkItemInput(state, shop.id, body.item);
    if (checked.existing?.ownership === "stock") throw apiError(409, "item_in_stock");
    const identifiers = checked.existing?.identifiers ?? checked.fields.identifiers;
    const stolen =
      body.edevletResult === "stolen" ||
      results.some((r) => r.result === "stolen") ||
      imeisOf(identifiers).some((imei) => latestImeiCheck(state, shop.id, imei)?.result === "stolen");
    if (stolen) throw apiError(409, "device_stolen");
    if (paid < body.price && !contact) throw apiError(422, "credit_needs_contact");

    // Checked: write in one step.
    const simOf = (imei) => details.simUse.find((entry) => entry.imei === imei);
    const withSim = (record) => {
      const sim = record.kind === "imei" ? simOf(record.value) : undefined;
      if (!sim) return { ...record };
      return sim.registered
        ? { ...record, registered: true, registeredAt: sim.registeredAt ?? null, simSince: null, simUnknown: false }
        : { ...record, registered: false, registeredAt: null, simSince: sim.since ?? null, simUnknown: sim.unknown };
    };
    const facts = {
      condition: details.condition,
      refurbished: details.refurbished,
      origin: details.origin,
      batteryHealth: details.batteryHealth,
      warrantyEnd: details.warrantyEnd,
      boxContents: details.boxContents,
      note: details.note,
      listPrice: details.listPrice,
      minPrice: details.minPrice,
    };
    const item = checked.existing ?? addDevice(state, shop.id, { ...checked.fields, branchId: branch.id, ownership: "stock" });
    Object.assign(item, facts, { identifiers: item.identifiers.map(withSim) });
    const deal = addPurchase(state, shop.id, {
      branchId: branch.id,
      lines: [{ itemId: item.id, price: body.price }],
      contactId: contact?.id ?? null,
      sellerName: contact?.name ?? null,
      nationalId: body.nationalId ?? null,
      edevletResults: results,
      edevletResult: body.edevletResult ?? null,
      payments,
      createdBy: user.id,
    });
    if (contact) {
      postLine(state, { shopId: shop.id, contactId: contact.id, source: "purchase", amount: -body.price, branchId: branch.id, by: user.id, purchaseId: deal.id });
    }
    for (const payment of payments) {
      recordPayment(state, {
        shopId: shop.id,
        contactId: contact?.id,
        amount: payment.amount,
        method: payment.method,
        direction: "out",
        branchId: branch.id,
        by: user.id,
        source: "purchase",
        purchaseId: deal.id,
      });
    }
    return { status: 201, body: { purchaseId: deal.id, itemId: item.id } };
  });
}
