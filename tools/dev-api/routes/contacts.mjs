// Contacts: the shop's customers and sellers, their account ledger, payments on
// account and the void of a payment.
//
// For the other families:
//   addContact(state, {shopId, name, phone?, email?, nationalId?, id?, createdAt?})
//       stores a contact (name title-cased, phone normalised); throws 409 contact_exists
//       when a live contact of the shop holds the phone. Answers the record.
//   liveContact(state, shopId, id)   the live contact or 404 not_found
//   contactSummary(contact)          {id, name, phone}: the `contact` of repairs and deals
//   contactRow(state, contact)       a row as the contacts list answers it
//   contactFacts                     how the detail answer finds a contact's repairs,
//       purchases, sales and known devices: each is (state, shopId, contactId) => array.
//       A family that keeps these records replaces the entry with its own reader
//       (e.g. `contactFacts.repairs = (state, shopId, id) => ...`) when its routes are added.
//   state.contactSeedRepairs         repairs that the seeded ledgers name (id, ticketNo,
//       contactId, branchId, price, createdAt, deliveredAt), for the repairs seed to create.
import { randomUUID } from "node:crypto";
import { requireShop } from "../lib/access.mjs";
import { apiError, boundedText, paginate, requireId } from "../lib/http.mjs";
import {
  PAYMENT_METHODS,
  balanceOf,
  createLedgerStores,
  ledgerOf,
  paymentAnswer,
  postLine,
  recordPayment,
  voidPayment,
} from "../lib/ledger.mjs";
import {
  foldName,
  isValidNationalId,
  nationalIdFrom,
  normalizeEmail,
  normalizePhone,
  titleCaseName,
  turkishCollator,
} from "../lib/people.mjs";
import { seededRandom } from "../lib/clock.mjs";
import { seedIds } from "../lib/seedIds.mjs";

export const CONTACT_SORTS = ["nameAsc", "nameDesc", "owes", "owed"];
const NATIONAL_ID_TAIL = 3;
const MAX_AMOUNT = 10_000_000_000;

// --- records -------------------------------------------------------------------

const phoneSlot = (shopId, phone) => `${shopId}|${phone}`;

function holderOf(state, shopId, phone, except) {
  if (!phone) return undefined;
  const id = state.contactPhones.get(phoneSlot(shopId, phone));
  return id && id !== except ? state.contacts.get(id) : undefined;
}

function setPhone(state, contact, phone) {
  if (contact.phone) state.contactPhones.delete(phoneSlot(contact.shopId, contact.phone));
  contact.phone = phone;
  if (phone) state.contactPhones.set(phoneSlot(contact.shopId, phone), contact.id);
}

function setName(contact, name) {
  contact.name = name;
  contact.folded = foldName(name);
}

/** Any change of who is listed or of a name makes the cached name order stale. */
const touch = (state) => {
  state.contactsVersion = (state.contactsVersion ?? 0) + 1;
};

export function addContact(state, input) {
  const phone = input.phone ? normalizePhone(input.phone) : null;
  if (input.phone && !phone) throw apiError(400, "validation_failed", { field: "phone", message: "invalid phone" });
  const holder = holderOf(state, input.shopId, phone);
  if (holder) throw apiError(409, "contact_exists", { contactId: holder.id });
  const contact = {
    id: input.id ?? state.makeId?.() ?? randomUUID(),
    shopId: input.shopId,
    name: "",
    folded: "",
    phone: null,
    email: input.email ? normalizeEmail(input.email) : null,
    nationalId: input.nationalId ?? null,
    deleted: false,
    createdAt: input.createdAt ?? new Date().toISOString(),
  };
  setName(contact, titleCaseName(String(input.name).trim()));
  state.contacts.set(contact.id, contact);
  touch(state);
  setPhone(state, contact, phone);
  return contact;
}

export function liveContact(state, shopId, id) {
  const contact = state.contacts?.get(id);
  if (!contact || contact.shopId !== shopId || contact.deleted) throw apiError(404, "not_found");
  return contact;
}

export const contactSummary = (contact) => ({ id: contact.id, name: contact.name, phone: contact.phone });

// --- what other families know about a contact ----------------------------------

const valuesOf = (store) => (store instanceof Map ? [...store.values()] : Array.isArray(store) ? store : []);
const belongsTo = (record, shopId, contactId) =>
  record && record.shopId === shopId && (record.contactId === contactId || record.contact?.id === contactId);

function defaultDeals(kind) {
  return (state, shopId, contactId) =>
    valuesOf(state.deals)
      .filter((deal) => deal.kind === kind && belongsTo(deal, shopId, contactId))
      .map((deal) => ({
        id: deal.id,
        device: String(deal.device ?? deal.lines?.[0]?.name ?? ""),
        price: Number(deal.price ?? deal.total ?? 0),
        createdAt: deal.createdAt,
        voidedAt: deal.voidedAt ?? null,
      }));
}

export const contactFacts = {
  repairs: (state, shopId, contactId) =>
    valuesOf(state.repairs)
      .filter((repair) => belongsTo(repair, shopId, contactId))
      .map((repair) => ({ id: repair.id, ticketNo: repair.ticketNo, status: repair.status, deliveredAt: repair.deliveredAt ?? null })),
  purchases: defaultDeals("purchase"),
  sales: defaultDeals("sale"),
  items: () => [],
};

function factsOf(state, kind, shopId, contactId) {
  try {
    const list = contactFacts[kind](state, shopId, contactId);
    return Array.isArray(list) ? list : [];
  } catch {
    return [];
  }
}

/** Repairs per contact of a shop, counted in one pass for a whole list page. */
function repairCounts(state, shopId) {
  const counts = new Map();
  for (const repair of valuesOf(state.repairs)) {
    if (repair?.shopId !== shopId) continue;
    const id = repair.contactId ?? repair.contact?.id;
    if (id) counts.set(id, (counts.get(id) ?? 0) + 1);
  }
  return counts;
}

export function contactRow(state, contact, counts) {
  return {
    id: contact.id,
    name: contact.name,
    phone: contact.phone,
    email: contact.email,
    nationalIdTail: contact.nationalId ? contact.nationalId.slice(-NATIONAL_ID_TAIL) : null,
    balance: balanceOf(state, contact.id),
    repairCount: counts ? (counts.get(contact.id) ?? 0) : factsOf(state, "repairs", contact.shopId, contact.id).length,
  };
}

// --- request rules ---------------------------------------------------------------

const isBlank = (value) => value === undefined || value === null || (typeof value === "string" && value.trim() === "");

function phoneOf(value) {
  if (isBlank(value)) return null;
  if (typeof value !== "string") throw apiError(400, "validation_failed", { field: "phone" });
  const phone = normalizePhone(value);
  if (!phone) throw apiError(400, "validation_failed", { field: "phone", message: "invalid phone" });
  return phone;
}

function emailOf(value) {
  if (isBlank(value)) return null;
  const email = typeof value === "string" ? normalizeEmail(value) : null;
  if (!email) throw apiError(400, "validation_failed", { field: "email" });
  return email;
}

function nationalIdOf(value) {
  if (isBlank(value)) return null;
  const digits = typeof value === "string" ? value.replace(/\D/g, "") : "";
  if (!isValidNationalId(digits)) throw apiError(400, "validation_failed", { field: "nationalId", message: "invalid national id" });
  return digits;
}

const nameOf = (value) => titleCaseName(boundedText(value, "name", 120));

/** Digits of a phone search in the "+90" or "0" form, or null when the text is no number. */
function phoneSearchDigits(q) {
  if (!/^[\d\s+()./-]+$/.test(q)) return null;
  let digits = q.replace(/\D/g, "");
  if (digits === "") return null;
  if (q.trim().startsWith("+") && digits.startsWith("90")) digits = digits.slice(2);
  else if (digits.startsWith("0")) digits = digits.slice(1);
  return digits;
}

function matcher(q) {
  if (q === "") return () => true;
  const digits = phoneSearchDigits(q);
  if (digits !== null) {
    return (c) => Boolean(c.phone) && (digits === "" || c.phone.replace(/^\+90/, "").includes(digits) || c.phone.includes(digits));
  }
  const folded = foldName(q);
  return (c) => c.folded.includes(folded);
}

const byName = (a, b) => turkishCollator.compare(a.name, b.name) || (a.id < b.id ? -1 : 1);

/**
 * The shop's live contacts in Turkish name order, and each one's place in it. Kept
 * until a contact is added, renamed or deleted: collation is the costly part of a list.
 */
function nameOrder(state, shopId) {
  state.contactOrders ??= new Map();
  const cached = state.contactOrders.get(shopId);
  if (cached && cached.version === state.contactsVersion) return cached;
  const list = [...state.contacts.values()].filter((c) => c.shopId === shopId && !c.deleted).sort(byName);
  const order = { version: state.contactsVersion, list, rank: new Map(list.map((c, i) => [c.id, i])) };
  state.contactOrders.set(shopId, order);
  return order;
}

function sortedContacts(state, shopId, sort, keep) {
  const { list, rank } = nameOrder(state, shopId);
  const chosen = list.filter(keep);
  const balance = (c) => balanceOf(state, c.id);
  const byRank = (a, b) => rank.get(a.id) - rank.get(b.id);
  switch (sort) {
    case "nameDesc":
      return chosen.reverse();
    case "owes":
      return chosen.sort((a, b) => balance(b) - balance(a) || byRank(a, b));
    case "owed":
      return chosen.sort((a, b) => balance(a) - balance(b) || byRank(a, b));
    default:
      return chosen;
  }
}

function memberBranchIds(shop, member) {
  return member.role === "owner" ? shop.branches.map((b) => b.id) : member.branchIds;
}

// --- routes ----------------------------------------------------------------------

export function contactsRoutes(router, state) {
  router.add("GET", "/v1/shops/:shopId/contacts", ({ user, params, query }) => {
    const { shop } = requireShop(state, params, user);
    const q = (query.get("q") ?? "").trim();
    if ([...q].length > 60) throw apiError(400, "validation_failed", { field: "q" });
    const sort = query.get("sort");
    if (sort !== null && !CONTACT_SORTS.includes(sort)) throw apiError(400, "validation_failed", { field: "sort" });
    const balanceFilter = query.get("balance");
    if (balanceFilter !== null && !["owes", "owed"].includes(balanceFilter)) {
      throw apiError(400, "validation_failed", { field: "balance" });
    }
    const matches = matcher(q);
    const keep = (c) =>
      matches(c) &&
      (balanceFilter === null || (balanceFilter === "owes" ? balanceOf(state, c.id) > 0 : balanceOf(state, c.id) < 0));
    const { page, next } = paginate(sortedContacts(state, shop.id, sort ?? "nameAsc", keep), query, state.config.pageSize);
    const counts = repairCounts(state, shop.id);
    return { body: { contacts: page.map((c) => contactRow(state, c, counts)), next } };
  });

  router.add("POST", "/v1/shops/:shopId/contacts", ({ user, params, body }) => {
    const { shop } = requireShop(state, params, user);
    const name = nameOf(body?.name);
    const phone = phoneOf(body?.phone);
    const email = emailOf(body?.email);
    const nationalId = nationalIdOf(body?.nationalId);
    const contact = addContact(state, { shopId: shop.id, name, phone, email, nationalId });
    return { status: 201, body: { contact: contactRow(state, contact) } };
  });

  router.add("GET", "/v1/shops/:shopId/contacts/:contactId", ({ user, params }) => {
    const { shop } = requireShop(state, params, user);
    const contact = liveContact(state, shop.id, requireId(params.contactId));
    return {
      body: {
        contact: contactRow(state, contact),
        balance: balanceOf(state, contact.id),
        repairs: factsOf(state, "repairs", shop.id, contact.id),
        purchases: factsOf(state, "purchases", shop.id, contact.id),
        sales: factsOf(state, "sales", shop.id, contact.id),
        items: factsOf(state, "items", shop.id, contact.id),
      },
    };
  });

  router.add("PATCH", "/v1/shops/:shopId/contacts/:contactId", ({ user, params, body }) => {
    const { shop } = requireShop(state, params, user);
    const contact = liveContact(state, shop.id, requireId(params.contactId));
    const name = nameOf(body?.name);
    if (body?.phone === undefined) throw apiError(400, "validation_failed", { field: "phone" });
    const phone = phoneOf(body.phone);
    const email = body.email === undefined ? contact.email : emailOf(body.email);
    const nationalId = body.nationalId === undefined ? contact.nationalId : nationalIdOf(body.nationalId);
    const holder = holderOf(state, shop.id, phone, contact.id);
    if (holder) throw apiError(409, "contact_exists", { contactId: holder.id });
    setName(contact, name);
    touch(state);
    setPhone(state, contact, phone);
    contact.email = email;
    contact.nationalId = nationalId;
    return { body: { contact: contactRow(state, contact) } };
  });

  router.add("DELETE", "/v1/shops/:shopId/contacts/:contactId", ({ user, params }) => {
    const { shop } = requireShop(state, params, user, ["owner", "manager"]);
    const contact = liveContact(state, shop.id, requireId(params.contactId));
    const open = factsOf(state, "repairs", shop.id, contact.id).some((r) => !r.deliveredAt);
    if (open) throw apiError(409, "contact_has_open_repairs");
    if (balanceOf(state, contact.id) !== 0) throw apiError(409, "contact_has_balance");
    setPhone(state, contact, null);
    contact.deleted = true;
    touch(state);
    return { body: {} };
  });

  router.add("GET", "/v1/shops/:shopId/contacts/:contactId/national-id", ({ user, params }) => {
    const { shop } = requireShop(state, params, user);
    const contact = liveContact(state, shop.id, requireId(params.contactId));
    if (!contact.nationalId) throw apiError(404, "not_found");
    return { body: { nationalId: contact.nationalId }, headers: { "cache-control": "no-store" } };
  });

  router.add("GET", "/v1/shops/:shopId/contacts/:contactId/ledger", ({ user, params, query }) => {
    const { shop } = requireShop(state, params, user);
    const contact = liveContact(state, shop.id, requireId(params.contactId));
    const { page, next } = paginate(ledgerOf(state, shop, contact.id), query, state.config.pageSize);
    return { body: { entries: page, next } };
  });

  router.add("POST", "/v1/shops/:shopId/contacts/:contactId/payments", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const contact = liveContact(state, shop.id, requireId(params.contactId));
    const amount = body?.amount;
    if (!Number.isInteger(amount) || amount < 1 || amount > MAX_AMOUNT) throw apiError(400, "validation_failed", { field: "amount" });
    if (!PAYMENT_METHODS.includes(body?.method)) throw apiError(400, "validation_failed", { field: "method" });
    const direction = body?.direction ?? "in";
    if (!["in", "out"].includes(direction)) throw apiError(400, "validation_failed", { field: "direction" });
    const branch = typeof body?.branchId === "string" ? shop.branches.find((b) => b.id === body.branchId.toLowerCase()) : undefined;
    if (!branch || branch.closed || branch.locked) throw apiError(400, "validation_failed", { field: "branchId" });
    if (!memberBranchIds(shop, member).includes(branch.id)) throw apiError(403, "forbidden");
    const payment = recordPayment(state, {
      shopId: shop.id,
      contactId: contact.id,
      source: "account",
      amount,
      method: body.method,
      direction,
      branchId: branch.id,
      by: user.name,
    });
    return { status: 201, body: { payment: paymentAnswer(payment) } };
  });

  router.add("POST", "/v1/shops/:shopId/payments/:paymentId/void", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const payment = state.payments.get(requireId(params.paymentId));
    if (!payment || payment.shopId !== shop.id) throw apiError(404, "not_found");
    let reason = null;
    if (body?.reason !== undefined && body.reason !== null) {
      if (typeof body.reason !== "string" || [...body.reason.trim()].length > 200) {
        throw apiError(400, "validation_failed", { field: "reason" });
      }
      reason = body.reason.trim() || null;
    }
    if (payment.voidedAt) throw apiError(409, "payment_voided");
    if (payment.source === "sale" || payment.source === "purchase") throw apiError(409, "payment_of_deal");
    if (payment.branchId && !memberBranchIds(shop, member).includes(payment.branchId)) throw apiError(403, "forbidden");
    voidPayment(state, payment.id, { reason, by: user.name });
    return { body: {} };
  });
}

// --- seed ------------------------------------------------------------------------

const FIRST_NAMES = [
  "Ahmet", "Mehmet", "Mustafa", "Ali", "Hüseyin", "Hasan", "İbrahim", "İsmail", "Osman", "Yusuf",
  "Murat", "Ömer", "Ramazan", "Halil", "Süleyman", "Abdullah", "Mahmut", "Recep", "Salih", "Fatih",
  "Kadir", "Emre", "Serkan", "Burak", "Çağrı", "Gökhan", "Uğur", "Şükrü", "Özgür", "Ilgaz",
  "Ayşe", "Fatma", "Emine", "Hatice", "Zeynep", "Elif", "Meryem", "Şerife", "Zehra", "Sultan",
  "Hülya", "Özlem", "Gülşen", "Çiğdem", "Işıl", "İpek", "Ebru", "Derya", "Büşra", "Şeyma",
  "Ümran", "Gönül", "Nazlı", "Ceren", "Irmak", "Ülkü", "Öykü", "Çağla", "Tuğba", "Sıla",
];
const LAST_NAMES = [
  "Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Yıldız", "Yıldırım", "Öztürk", "Aydın", "Özdemir",
  "Arslan", "Doğan", "Kılıç", "Aslan", "Çetin", "Kara", "Koç", "Kurt", "Özkan", "Şimşek",
  "Polat", "Özer", "Korkmaz", "Çakır", "Erdoğan", "Güneş", "Aktaş", "Işık", "Ünal", "Bulut",
  "Gündüz", "Ağaoğlu", "Çınar", "Ilıcak", "İnce", "Uçar", "Sarı", "Güler", "Tekin", "Karakaya",
];
const ASCII = { ç: "c", ğ: "g", ı: "i", i: "i", ö: "o", ş: "s", ü: "u", İ: "i", I: "i" };
const asciiOf = (text) => [...text.toLocaleLowerCase("tr-TR")].map((ch) => ASCII[ch] ?? ch).join("").replace(/[^a-z]/g, "");

/** A small seeded generator (mulberry32), so every reset builds the same records. */
function generator(seed) {
  const next = seededRandom(seed);
  return {
    next,
    int: (min, max) => min + Math.floor(next() * (max - min + 1)),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
  };
}

const seededId = (group, n) => `c0a7c7a0-${group}-4000-8000-${String(n).padStart(12, "0")}`;
const DAY = 86_400_000;

function seedShopContacts(state, rng, { shopId, count, idGroup, phoneBase, branches, people, t0 }) {
  const made = [];
  for (let i = 0; i < count; i += 1) {
    const first = rng.chance(0.08) ? `${rng.pick(FIRST_NAMES)} ${rng.pick(FIRST_NAMES)}` : rng.pick(FIRST_NAMES);
    const last = rng.pick(LAST_NAMES);
    const hasPhone = !rng.chance(0.08);
    const contact = addContact(state, {
      id: seededId(idGroup, i + 1),
      shopId,
      name: `${first} ${last}`,
      phone: hasPhone ? `+90${phoneBase + i * 104_729}` : null,
      email: rng.chance(0.15) ? `${asciiOf(first)}.${asciiOf(last)}${i}@example.com` : null,
      nationalId: rng.chance(0.1) ? nationalIdFrom(String(100_000_000 + ((i * 7_193_117) % 899_999_999))) : null,
      createdAt: new Date(t0 - rng.int(30, 700) * DAY).toISOString(),
    });
    made.push(contact);
    const roll = rng.next();
    if (roll < 0.2) {
      // Owes the shop: the unpaid rest of a sale, sometimes partly paid since.
      const at = t0 - rng.int(5, 200) * DAY;
      const branchId = rng.pick(branches);
      const price = rng.int(5, 400) * 5000;
      postLine(state, { shopId, contactId: contact.id, source: "sale", amount: price, saleId: state.makeId(), branchId, by: rng.pick(people), createdAt: new Date(at).toISOString() });
      if (rng.chance(0.4)) {
        recordPayment(state, {
          shopId, contactId: contact.id, source: "account", amount: Math.floor(price / 2), method: rng.pick(PAYMENT_METHODS),
          direction: "in", branchId, by: rng.pick(people), createdAt: new Date(at + rng.int(1, 4) * DAY).toISOString(),
        });
      }
    } else if (roll < 0.25) {
      // The shop owes them: a device bought and not yet paid in full.
      const at = t0 - rng.int(5, 200) * DAY;
      postLine(state, { shopId, contactId: contact.id, source: "purchase", amount: -rng.int(10, 300) * 10000, purchaseId: state.makeId(), branchId: rng.pick(branches), by: rng.pick(people), createdAt: new Date(at).toISOString() });
    }
  }
  return made;
}

/** A long account of every kind of line over the past months, on every branch. */
function seedLongLedger(state, rng, { shopId, contactId, branches, people, t0, ticketStart, lines, end }) {
  let at = t0 - 330 * DAY;
  let ticket = ticketStart;
  const step = () => (at += rng.int(1, 2) * DAY + rng.int(0, 8) * 3_600_000);
  const iso = () => new Date(at).toISOString();
  const toVoid = [];
  for (let n = 0; n < lines; n += 1) {
    step();
    const branchId = rng.pick(branches);
    const by = rng.pick(people);
    const kind = n % 9;
    if (kind === 0 || kind === 5) {
      const repairId = state.makeId();
      ticket += 1;
      const price = rng.int(4, 60) * 5000;
      state.contactSeedRepairs.push({ id: repairId, shopId, ticketNo: ticket, contactId, branchId, price, createdAt: new Date(at - 3 * DAY).toISOString(), deliveredAt: iso() });
      postLine(state, { shopId, contactId, source: "repair", amount: price, repairId, ticketNo: ticket, branchId, by, createdAt: iso() });
      if (kind === 5) {
        recordPayment(state, { shopId, contactId, source: "repair", repairId, ticketNo: ticket, amount: price, method: "card", branchId, by, createdAt: iso() });
      }
    } else if (kind === 1) {
      const saleId = state.makeId();
      const price = rng.int(10, 400) * 10000;
      postLine(state, { shopId, contactId, source: "sale", amount: price, saleId, branchId, by, createdAt: iso() });
      recordPayment(state, { shopId, contactId, source: "sale", saleId, amount: Math.floor(price / 2), method: rng.pick(PAYMENT_METHODS), branchId, by, createdAt: iso() });
    } else if (kind === 2) {
      const purchaseId = state.makeId();
      const price = rng.int(10, 300) * 10000;
      postLine(state, { shopId, contactId, source: "purchase", amount: -price, purchaseId, branchId, by, createdAt: iso() });
      recordPayment(state, { shopId, contactId, source: "purchase", purchaseId, amount: Math.floor(price / 4), method: "cash", direction: "out", branchId, by, createdAt: iso() });
    } else if (kind === 3 || kind === 6) {
      const payment = recordPayment(state, { shopId, contactId, source: "account", amount: rng.int(2, 80) * 2500, method: rng.pick(PAYMENT_METHODS), direction: "in", branchId, by, createdAt: iso() });
      if (kind === 6 && n % 2 === 0) toVoid.push(payment);
    } else if (kind === 4) {
      recordPayment(state, { shopId, contactId, source: "account", amount: rng.int(2, 40) * 2500, method: rng.pick(PAYMENT_METHODS), direction: "out", branchId, by, createdAt: iso() });
    } else if (kind === 7) {
      postLine(state, { shopId, contactId, source: "adjustment", amount: rng.chance(0.5) ? 1500 : -1500, branchId, by, createdAt: iso() });
    } else {
      const sale = postLine(state, { shopId, contactId, source: "sale", amount: rng.int(5, 50) * 10000, saleId: state.makeId(), branchId, by, createdAt: iso() });
      // A sale voided later: its reversal.
      postLine(state, { shopId, contactId, source: "adjustment", amount: -sale.amount, saleId: sale.saleId, branchId, by, createdAt: new Date(at + 3_600_000).toISOString() });
    }
  }
  for (const payment of toVoid) {
    voidPayment(state, payment.id, { reason: rng.chance(0.5) ? "Yanlış tutar girildi" : null, by: rng.pick(people), at: new Date(Date.parse(payment.createdAt) + 2 * 3_600_000).toISOString() });
  }
  // The last line sets the balance the contact is known for.
  step();
  const balance = balanceOf(state, contactId);
  const wanted = end;
  const diff = wanted - balance;
  if (diff !== 0) {
    recordPayment(state, {
      shopId, contactId, source: "account", amount: Math.abs(diff), method: "cash", direction: diff > 0 ? "out" : "in",
      branchId: branches[0], by: people[0], createdAt: iso(),
    });
  }
}

export function seedContacts(state) {
  state.contacts = new Map();
  state.contactPhones = new Map();
  state.contactSeedRepairs = [];
  createLedgerStores(state);
  const rng = generator(20_251_217);
  const word = () => Math.floor(rng.next() * 0x1_0000_0000).toString(16).padStart(8, "0");
  const uuid = () => {
    const hex = word() + word() + word() + word();
    return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-4${hex.slice(13, 16)}-a${hex.slice(17, 20)}-${hex.slice(20)}`;
  };
  state.makeId = uuid;
  const t0 = Math.floor(Date.now() / DAY) * DAY;
  const people = [state.users.get(seedIds.demoUser)?.name ?? "Ayşe Demir", state.users.get(seedIds.staffUser)?.name ?? "Ali Kaya"];
  const tekno = seedIds.teknoShop;
  const teknoBranches = [seedIds.teknoMerkez, seedIds.teknoKadikoy, seedIds.teknoBornova];

  const fixed = [
    { id: seedIds.contactOwes, name: "Şükrü Öztürk", phone: "+905301234567", email: "sukru.ozturk@example.com" },
    { id: seedIds.contactOwed, name: "İpek Işık", phone: "+905312345678" },
    { id: seedIds.contactSettled, name: "Çağla Ünal", phone: "+905323456789" },
    { id: seedIds.contactWithId, name: "Gülşen Ağaoğlu", phone: "+905334567890", email: "gulsen@example.com", nationalId: "10000000146" },
    { id: seedIds.contactPlain, name: "Ilgaz Uçar", phone: "+905345678901" },
    { id: seedIds.contactNoPhone, name: "Öykü Çınar", phone: null },
  ];
  for (const contact of fixed) addContact(state, { shopId: tekno, createdAt: new Date(t0 - 400 * DAY).toISOString(), ...contact });

  seedShopContacts(state, rng, { shopId: tekno, count: 1494, idGroup: "0001", phoneBase: 5_350_000_000, branches: teknoBranches, people, t0 });
  seedLongLedger(state, rng, { shopId: tekno, contactId: seedIds.contactOwes, branches: teknoBranches, people, t0, ticketStart: 9000, lines: 130, end: 1_245_050 });
  seedLongLedger(state, rng, { shopId: tekno, contactId: seedIds.contactOwed, branches: teknoBranches, people, t0, ticketStart: 9200, lines: 110, end: -50_000 });
  seedLongLedger(state, rng, { shopId: tekno, contactId: seedIds.contactSettled, branches: teknoBranches, people, t0, ticketStart: 9400, lines: 105, end: 0 });

  seedShopContacts(state, rng, { shopId: seedIds.maviShop, count: 12, idGroup: "0002", phoneBase: 5_460_000_000, branches: [seedIds.maviMerkez], people: people.slice(0, 1), t0 });
  delete state.makeId;
}
