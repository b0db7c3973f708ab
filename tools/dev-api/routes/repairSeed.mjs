// The seeded repair tickets, laid out relative to today in Istanbul: Tekno GSM's
// busy desk over its branches (every status, late and due-today promises, windows
// and ranges, custom faults, parts, payments with a void and a refund, every lock
// kind, devices still under warranty) and a dozen at Mavi İletişim. Deterministic.
import { recordPayment } from "../lib/ledger.mjs";
import { blankRepair, repairLedgerFields } from "../lib/repairStore.mjs";
import { seedIds } from "../lib/seedIds.mjs";
import { addDays, istanbulDay, recordsOf, seededRandom } from "../lib/clock.mjs";
import { catalogueModelNamed } from "./models.mjs";
import { addDevice } from "./stock.mjs";

const DAY_MS = 86_400_000;

function generator(seed) {
  const next = seededRandom(seed);
  const int = (n) => Math.floor(next() * n);
  const pick = (list) => list[int(list.length)];
  const chance = (p) => next() < p;
  const hex = (n) => {
    let text = "";
    while (text.length < n) text += Math.floor(next() * 0x100000000).toString(16).padStart(8, "0");
    return text.slice(0, n);
  };
  // Ids are numbered under a prefix of the seed's own: unique, repeatable and cheap.
  const prefix = `${(seed >>> 0).toString(16).padStart(8, "0")}-${hex(4)}-4${hex(3)}-a${hex(3)}-`;
  let counter = 0;
  const uuid = () => prefix + (counter += 1).toString(16).padStart(12, "0");
  return { next, int, pick, chance, uuid, hex };
}

const FIRST = [
  "İsmail", "Ayşe", "Mehmet", "Fatma", "Ahmet", "Emine", "Mustafa", "Hatice", "Ali", "Zeynep", "Hüseyin", "Elif",
  "Hasan", "Merve", "İbrahim", "Büşra", "Yusuf", "Şeyma", "Ömer", "Gülşen", "Murat", "Özlem", "Emre", "Tuğba",
  "Burak", "Ilgın", "Kadir", "Çağla", "Oğuz", "Sıla", "Eren", "Derya", "Uğur", "Ebru", "Serkan", "Işıl", "Gökhan",
  "Nilüfer", "Tolga", "Pınar", "İrem", "Doğan", "Şükrü", "Gizem", "Barış",
];
const LAST = [
  "Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Yıldız", "Yıldırım", "Öztürk", "Aydın", "Özdemir", "Arslan", "Doğan",
  "Kılıç", "Aslan", "Çetin", "Kara", "Koç", "Kurt", "Özkan", "Şimşek", "Polat", "Erdoğan", "Güneş", "Aktaş", "Bulut",
  "Ağaoğlu", "Işık", "Tekin", "Uğurlu", "Karagöz", "İnce", "Sağlam",
];

const DEVICES = [
  { name: "Apple iPhone 13", category: "phone", storage: [128, 256], weight: 6 },
  { name: "Apple iPhone 11", category: "phone", storage: [64, 128], weight: 5 },
  { name: "Apple iPhone 15 Pro", category: "phone", storage: [256, 512], weight: 3 },
  { name: "Samsung Galaxy S23", category: "phone", storage: [128, 256], weight: 4 },
  { name: "Samsung Galaxy A54", category: "phone", storage: [128], weight: 5 },
  { name: "Xiaomi Redmi Note 12", category: "phone", storage: [128], weight: 5 },
  { name: "Huawei P30 Lite", category: "phone", storage: [128], weight: 2 },
  { name: "Apple iPad 9", category: "tablet", storage: [64], weight: 2 },
  { name: "Samsung Galaxy Tab S8", category: "tablet", storage: [128], weight: 1 },
  { name: "Lenovo IdeaPad 3", category: "laptop", storage: [512], weight: 2 },
  { name: "Apple MacBook Air M1", category: "laptop", storage: [256], weight: 1 },
  { name: "Apple Watch Series 7", category: "smartwatch", storage: [], weight: 1 },
  { name: "Sony PlayStation 5", category: "console", storage: [], weight: 1 },
  { name: "Apple AirPods Pro", category: "earbuds", storage: [], weight: 1 },
];
const COLORS = ["Siyah", "Beyaz", "Mavi", "Gece yarısı", "Yeşil", "Gri", null];

const FAULTS = {
  phone: ["screen_broken", "battery", "charging", "no_power", "back_glass", "camera", "speaker", "touch", "liquid_damage", "software", "no_signal", "biometrics"],
  tablet: ["screen_broken", "battery", "charging", "touch", "software"],
  laptop: ["screen", "keyboard", "battery", "fan_overheating", "storage_drive", "software", "virus_cleanup", "hinge"],
  smartwatch: ["screen", "battery", "case_strap", "pairing"],
  console: ["hdmi", "fan_overheating", "disc_drive", "no_display"],
  earbuds: ["battery", "pairing", "charging"],
};
const CUSTOM_FAULTS = ["Hoparlörden cızırtı geliyor", "Şarj kablosu yuvada sıkışmış", "Ekranda yeşil çizgi", "Kapak ayrılmış"];
const LOCK_KINDS = { phone: ["pin", "pattern", "password"], tablet: ["pin", "pattern"], laptop: ["password"], smartwatch: ["pin"], console: ["pin"], earbuds: [] };
const PATTERNS = ["1-2-3-6-9", "1-5-9-8", "7-4-1-2-3", "3-5-7-8-9", "2-5-8-9"];
const PARTS = [
  { name: "Ekran (orijinal)", cost: 250000 },
  { name: "Batarya", cost: 65000 },
  { name: "Şarj soketi", cost: 18000 },
  { name: "Arka cam", cost: 40000 },
  { name: "Termal macun", cost: 5000 },
  { name: "SSD 512 GB", cost: 120000 },
];
const NOTES = ["Müşteri acil istiyor.", "Düştükten sonra başlamış.", "Kılıfıyla birlikte getirdi.", null, null, null];

function imeiFrom(rng) {
  const body = "35" + Array.from({ length: 12 }, () => rng.int(10)).join("");
  let sum = 0;
  for (let i = 0; i < 14; i += 1) {
    let d = Number(body[13 - i]);
    if (i % 2 === 0) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  return body + String((10 - (sum % 10)) % 10);
}

/** The instant of an Istanbul wall-clock time on a day (Istanbul keeps UTC+3 all year). */
const istanbulInstant = (day, hour, minute = 0) => new Date(`${day}T${String(hour).padStart(2, "0")}:${String(minute).padStart(2, "0")}:00+03:00`);

function weightedDevice(rng) {
  const total = DEVICES.reduce((s, d) => s + d.weight, 0);
  let roll = rng.int(total);
  for (const device of DEVICES) {
    roll -= device.weight;
    if (roll < 0) return device;
  }
  return DEVICES[0];
}

/** Contacts other tests count on for their exact account or for having no repairs. */
const FIXED_CONTACTS = new Set(Object.entries(seedIds).filter(([name]) => name.startsWith("contact")).map(([, id]) => id));

/** Part of the shop's contacts from the contacts store (so some come back), else names made here. */
function contactPool(state, rng, shopId, size) {
  const stored = recordsOf(state.contacts).filter((c) => c && c.shopId === shopId && !c.deleted && !FIXED_CONTACTS.has(c.id));
  if (stored.length > 0) return stored.slice(0, size).map((c) => ({ id: c.id, name: c.name, phone: c.phone ?? null }));
  const pool = [];
  const names = new Set();
  while (pool.length < size) {
    const name = `${rng.pick(FIRST)} ${rng.pick(LAST)}`;
    if (names.has(name)) continue;
    names.add(name);
    const phone = rng.chance(0.1) ? null : `+905${rng.pick(["32", "33", "42", "44", "05", "55"])}${String(1_000_000 + rng.int(8_999_999))}`;
    pool.push({ id: rng.uuid(), name, phone });
  }
  return pool;
}

const modelsByName = new Map();

/** The catalogue model of a seeded kind of device (the catalogue never changes, so once is enough). */
function modelOf(kind) {
  if (!modelsByName.has(kind.name)) {
    const split = kind.name.indexOf(" ");
    modelsByName.set(kind.name, catalogueModelNamed(kind.name.slice(0, split), kind.name.slice(split + 1)) ?? null);
  }
  return modelsByName.get(kind.name);
}

/** The customer's device in the device store, under its catalogue model when there is one. */
function recordSeedDevice(state, shopId, kind, { id, contactId, identifiers, storage = null, color = null, createdAt }) {
  if (!(state.items instanceof Map)) return;
  const model = modelOf(kind);
  const attributes = {};
  if (storage) attributes.storageGb = storage;
  if (color) attributes.color = color;
  addDevice(state, shopId, {
    id,
    modelId: model?.id ?? null,
    customName: model ? null : kind.name,
    category: kind.category,
    attributes,
    identifiers,
    ownership: "customer",
    contactId,
    createdAt,
  });
}

const STATUS_PATH = {
  received: ["received"],
  diagnosing: ["received", "diagnosing"],
  awaiting_approval: ["received", "diagnosing", "awaiting_approval"],
  awaiting_parts: ["received", "diagnosing", "awaiting_approval", "in_repair", "awaiting_parts"],
  in_repair: ["received", "diagnosing", "awaiting_approval", "in_repair"],
  ready: ["received", "diagnosing", "awaiting_approval", "in_repair", "ready"],
  delivered: ["received", "diagnosing", "awaiting_approval", "in_repair", "ready", "delivered"],
  returned_unrepaired: ["received", "diagnosing", "awaiting_approval", "returned_unrepaired"],
};
const OPEN_STATUSES = ["received", "received", "diagnosing", "diagnosing", "awaiting_approval", "awaiting_parts", "in_repair", "in_repair", "ready", "ready", "returned_unrepaired"];
const STAFF = ["Ayşe Demir", "Ali Kaya"];

function makeRepairs(state, { rng, shopId, branches, count, now, pool }) {
  const today = istanbulDay(now);
  const devicesOf = new Map();
  const repairs = [];
  for (let i = 0; i < count; i += 1) {
    const open = i % 3 === 0;
    const ageDays = open ? rng.int(21) : 3 + rng.int(540);
    const created = new Date(now.getTime() - ageDays * DAY_MS - rng.int(8 * 3600_000));
    const contact = rng.pick(pool);
    // Some customers bring the same device back.
    const theirs = devicesOf.get(contact.id) ?? [];
    let device = theirs.length > 0 && rng.chance(0.5) ? theirs[0] : null;
    if (!device) {
      const kind = weightedDevice(rng);
      const storage = kind.storage.length ? rng.pick(kind.storage) : null;
      const color = rng.pick(COLORS);
      const identifiers = [];
      if (["phone", "tablet", "smartwatch"].includes(kind.category)) identifiers.push({ kind: "imei", value: imeiFrom(rng) });
      if (kind.category === "phone" && rng.chance(0.15)) identifiers.push({ kind: "imei", value: imeiFrom(rng) });
      if (rng.chance(0.4) || identifiers.length === 0) identifiers.push({ kind: "serial", value: `SN${rng.hex(8).toUpperCase()}` });
      const label = [kind.name, storage ? `${storage} GB` : null, color].filter(Boolean).join(" · ");
      device = { itemId: rng.uuid(), device: label, category: kind.category, identifiers, contactId: contact.id };
      recordSeedDevice(state, shopId, kind, { id: device.itemId, contactId: contact.id, identifiers, storage, color, createdAt: created.toISOString() });
      devicesOf.set(contact.id, [...theirs, device]);
    }
    const status = open ? rng.pick(OPEN_STATUSES) : rng.chance(0.9) ? "delivered" : "returned_unrepaired";
    const faultSet = FAULTS[device.category] ?? FAULTS.phone;
    const faults = [rng.pick(faultSet)];
    if (rng.chance(0.3)) faults.push(rng.pick(faultSet.filter((f) => !faults.includes(f))));
    if (rng.chance(0.1)) faults.push(rng.pick(faultSet.filter((f) => !faults.includes(f))));
    if (rng.chance(0.08)) faults.push(rng.pick(CUSTOM_FAULTS));
    const lockKinds = LOCK_KINDS[device.category] ?? [];
    let passcode = null;
    if (lockKinds.length && rng.chance(0.6)) {
      const kind = rng.pick(lockKinds);
      passcode = { kind, value: kind === "pin" ? String(100000 + rng.int(899999)) : kind === "pattern" ? rng.pick(PATTERNS) : `sifre${rng.int(1000)}` };
    }
    // Promises: open tickets are spread over late, today and the coming days.
    let promisedAt = null;
    let promisedUntil = null;
    let promisedAllDay = rng.chance(0.5);
    if (rng.chance(open ? 0.85 : 0.6)) {
      const createdDay = istanbulDay(created);
      const offset = open ? rng.pick([-3, -2, -1, -1, 0, 0, 0, 1, 1, 2, 3, 5]) : 1 + rng.int(4);
      const day = open ? addDays(today, offset) : addDays(createdDay, offset);
      promisedAt = istanbulInstant(day, promisedAllDay ? 12 : rng.pick([10, 12, 15, 18, 20])).toISOString();
      if (rng.chance(0.12)) promisedUntil = istanbulInstant(addDays(day, 1 + rng.int(3)), promisedAllDay ? 12 : 18).toISOString();
    }
    if (!promisedAt) promisedAllDay = false;
    const estimate = rng.chance(0.7) ? (5 + rng.int(60)) * 10000 : null;
    const estimateMax = estimate !== null && rng.chance(0.15) ? estimate + (2 + rng.int(10)) * 10000 : null;
    const path = STATUS_PATH[status];
    const events = path.map((toStatus, step) => ({
      id: rng.uuid(),
      toStatus,
      note: step > 0 && rng.chance(0.15) ? rng.pick(["Müşteri arandı.", "Parça sipariş edildi.", "Onay telefonla alındı."]) : null,
      by: rng.pick(STAFF),
      createdAt: new Date(created.getTime() + step * Math.max(1, ageDays) * DAY_MS / (path.length + 1)).toISOString(),
      from: step === 0 ? null : path[step - 1],
    }));
    const delivered = !open;
    const approvedPrice = path.includes("awaiting_approval") ? (estimate ?? (10 + rng.int(50)) * 10000) : null;
    const price = approvedPrice ?? estimate ?? 0;
    const parts = [];
    if (path.includes("in_repair") && rng.chance(0.7)) {
      const part = rng.pick(PARTS);
      parts.push({ id: rng.uuid(), name: part.name, qty: 1, unitCost: part.cost });
      if (rng.chance(0.2)) parts.push({ id: rng.uuid(), name: "Yapıştırıcı", qty: 2, unitCost: rng.chance(0.5) ? 1500 : null });
    }
    const payments = [];
    const payAt = (t) => new Date(Math.min(now.getTime(), t)).toISOString();
    if (open && rng.chance(0.25) && price > 0) {
      payments.push({ id: rng.uuid(), amount: Math.round(price / 2), method: rng.pick(["cash", "card"]), direction: "in", by: rng.pick(STAFF), createdAt: payAt(created.getTime() + 600_000), voidedAt: null });
    }
    let deliveredAt = null;
    let finalPrice = null;
    let warrantyDays = null;
    let warrantyUntil = null;
    if (delivered) {
      deliveredAt = events.at(-1).createdAt;
      finalPrice = status === "delivered" ? price : rng.chance(0.5) ? 0 : 20000;
      if (finalPrice > 0 && rng.chance(0.92)) {
        payments.push({ id: rng.uuid(), amount: finalPrice, method: rng.pick(["cash", "card", "transfer"]), direction: "in", by: rng.pick(STAFF), createdAt: deliveredAt, voidedAt: null });
      }
      if (status === "delivered") {
        warrantyDays = rng.pick([90, 90, 30, 180, 0]);
        warrantyUntil = warrantyDays > 0 ? addDays(istanbulDay(deliveredAt), warrantyDays) : null;
      }
    }
    const branchId = delivered && rng.chance(0.03) && branches.closed ? branches.closed : rng.pick(branches.open);
    repairs.push({
      id: rng.uuid(),
      shopId,
      ticketNo: 0,
      branchId,
      status,
      createdAt: created.toISOString(),
      contactId: contact.id,
      contact: { ...contact },
      itemId: device.itemId,
      device: device.device,
      category: device.category,
      identifiers: device.identifiers,
      faults,
      faultNote: rng.pick(NOTES),
      accessories: rng.chance(0.5) ? [rng.pick(["charger", "case", "sim", "box", "cable"])] : rng.chance(0.05) ? ["Powerbank"] : [],
      preexistingDamage: rng.chance(0.15) ? rng.pick(["Kasa köşesinde ezik", "Ekranda çizikler"]) : null,
      passcode,
      promisedAt,
      promisedUntil,
      promisedAllDay,
      estimate,
      estimateMax,
      approvedPrice,
      finalPrice,
      deliveredAt,
      warrantyDays,
      warrantyUntil,
      warrantyOfRepairId: null,
      trackCode: rng.hex(8),
      parts,
      payments,
      events,
    });
  }
  repairs.sort((a, b) => a.createdAt.localeCompare(b.createdAt));
  repairs.forEach((repair, index) => {
    repair.ticketNo = 1001 + index;
  });
  return repairs;
}

/** A few fixed situations the tests and the demo rely on. */
function markSpecialCases(repairs, rng, now) {
  const today = istanbulDay(now);
  const withPayment = repairs.filter((r) => r.status === "delivered" && r.payments.length === 1 && r.finalPrice > 0);
  // One voided payment, paid again afterwards.
  const voided = withPayment[0];
  if (voided) {
    const original = voided.payments[0];
    original.voidedAt = new Date(Date.parse(original.createdAt) + 60_000).toISOString();
    voided.payments.push({ ...original, id: rng.uuid(), voidedAt: null, createdAt: new Date(Date.parse(original.createdAt) + 120_000).toISOString() });
  }
  // One refund: more was taken than the final price, and the rest was given back.
  const refunded = withPayment[1];
  if (refunded) {
    refunded.payments.push({ id: rng.uuid(), amount: 20000, method: "cash", direction: "in", by: "Ayşe Demir", createdAt: refunded.payments[0].createdAt, voidedAt: null });
    refunded.payments.push({ id: rng.uuid(), amount: 20000, method: "cash", direction: "out", by: "Ayşe Demir", createdAt: refunded.deliveredAt, voidedAt: null });
  }
  // A device still under warranty came back with a covered fault.
  const covered = repairs.find((r) => r.status === "delivered" && r.warrantyUntil && r.warrantyUntil >= today);
  const comeback = covered && repairs.find((r) => !r.deliveredAt && r.createdAt > covered.deliveredAt && r.contactId !== covered.contactId);
  if (covered && comeback) {
    Object.assign(comeback, {
      contactId: covered.contactId,
      contact: { ...covered.contact },
      itemId: covered.itemId,
      device: covered.device,
      category: covered.category,
      identifiers: covered.identifiers,
      warrantyOfRepairId: covered.id,
    });
  }
}

export function seedRepairs(state) {
  state.repairs = new Map();
  const now = new Date();
  const shops = [
    {
      shopId: seedIds.teknoShop,
      count: 1500,
      seed: 1401,
      poolSize: 420,
      branches: { open: [seedIds.teknoMerkez, seedIds.teknoMerkez, seedIds.teknoKadikoy, seedIds.teknoBornova], closed: seedIds.teknoDepo },
    },
    { shopId: seedIds.maviShop, count: 12, seed: 1402, poolSize: 8, branches: { open: [seedIds.maviMerkez], closed: null } },
  ];
  for (const shop of shops) {
    const rng = generator(shop.seed);
    const pool = contactPool(state, rng, shop.shopId, shop.poolSize);
    const repairs = makeRepairs(state, { rng, shopId: shop.shopId, branches: shop.branches, count: shop.count, now, pool });
    markSpecialCases(repairs, rng, now);
    for (const repair of repairs) {
      moveToLedger(state, repair);
      state.repairs.set(repair.id, repair);
    }
  }
  addLedgerRepairs(state, generator(1403));
}

/**
 * Seeded payments live in the ledger like every other, so they can be voided; they
 * post no account lines, which keeps the seeded balances as the contacts seed set them.
 */
function moveToLedger(state, repair) {
  for (const payment of repair.payments) {
    const booked = recordPayment(state, { ...payment, ...repairLedgerFields(repair), post: false });
    booked.voidedAt = payment.voidedAt;
  }
  repair.payments = [];
}

/** The delivered repairs that the seeded account ledgers already name. */
function addLedgerRepairs(state, rng) {
  for (const named of state.contactSeedRepairs ?? []) {
    const kind = weightedDevice(rng);
    const contact = state.contacts instanceof Map ? state.contacts.get(named.contactId) : undefined;
    const itemId = rng.uuid();
    const identifiers = [{ kind: "serial", value: `SN${rng.hex(8).toUpperCase()}` }];
    recordSeedDevice(state, named.shopId, kind, { id: itemId, contactId: named.contactId, identifiers, createdAt: named.createdAt });
    state.repairs.set(
      named.id,
      blankRepair({
      id: named.id,
      shopId: named.shopId,
      ticketNo: named.ticketNo,
      branchId: named.branchId,
      status: "delivered",
      createdAt: named.createdAt,
      contactId: named.contactId,
      contact: { id: named.contactId, name: contact?.name ?? "", phone: contact?.phone ?? null },
      itemId,
      device: kind.name,
      category: kind.category,
      identifiers,
      faults: [rng.pick(FAULTS[kind.category] ?? FAULTS.phone)],
      estimate: named.price,
      finalPrice: named.price,
      deliveredAt: named.deliveredAt,
      warrantyDays: 0,
      trackCode: rng.hex(8),
      events: [
        { id: rng.uuid(), toStatus: "received", note: null, by: "Ayşe Demir", createdAt: named.createdAt, from: null },
        { id: rng.uuid(), toStatus: "delivered", note: null, by: "Ayşe Demir", createdAt: named.deliveredAt, from: "received", kind: "deliver" },
      ],
      }),
    );
  }
}
