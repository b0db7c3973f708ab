// Income and expense entries of the till: list by month with totals, the custom
// category names in use, create (idempotent through the server) and void.
import { randomUUID } from "node:crypto";
import { requireShop } from "../lib/access.mjs";
import { addDays, istanbulDay, istanbulInstant, monthStart, nowOf, seededRandom, todayOf } from "../lib/clock.mjs";
import { apiError, paginate, requireId } from "../lib/http.mjs";
import { branchName, branchScope } from "../lib/scope.mjs";
import { seedIds } from "../lib/seedIds.mjs";

export const MONEY_CATEGORIES = {
  expense: ["rent", "salary", "utilities", "internet", "tax", "pos_fee", "shipping", "food", "cleaning", "other"],
  income: ["line", "bill_commission", "imei_registration", "data_transfer", "scrap", "other"],
};
const METHODS = ["cash", "card", "transfer"];
const SORTS = ["newest", "oldest", "amountDesc"];
const MAX_AMOUNT = 1_000_000_000;
const dayPattern = /^\d{4}-\d{2}-\d{2}$/;
const monthPattern = /^\d{4}-(0[1-9]|1[0-2])$/;
const collator = new Intl.Collator("tr");

const invalid = (field) => apiError(400, "validation_failed", { field });

function isCalendarDay(text) {
  if (typeof text !== "string" || !dayPattern.test(text)) return false;
  const date = new Date(`${text}T00:00:00Z`);
  return !Number.isNaN(date.getTime()) && date.toISOString().slice(0, 10) === text;
}

const store = (state) => (state.moneyEntries ??= []);

/** Entries the caller may see: shop, branch scope, and for staff only their own of today. */
export function visibleEntries(state, req, shop, member) {
  const scope = branchScope(req, shop, member);
  const today = todayOf(state);
  return store(state).filter(
    (e) =>
      e.shopId === shop.id &&
      scope.ids.has(e.branchId) &&
      (member.role !== "staff" || (e.byUserId === member.userId && istanbulDay(e.createdAt) === today)),
  );
}

export function entryAnswer(shop, entry) {
  return {
    id: entry.id,
    kind: entry.kind,
    category: entry.category,
    ...(entry.customCategory ? { customCategory: entry.customCategory } : {}),
    amount: entry.amount,
    method: entry.method,
    occurredOn: entry.occurredOn,
    branchId: entry.branchId,
    branch: branchName(shop, entry.branchId),
    ...(entry.note ? { note: entry.note } : {}),
    by: entry.by,
    createdAt: entry.createdAt,
    voidedAt: entry.voidedAt,
    ...(entry.voidReason ? { voidReason: entry.voidReason } : {}),
  };
}

function readFilters(query) {
  const sort = query.get("sort") ?? "newest";
  if (!SORTS.includes(sort)) throw invalid("sort");
  const kind = query.get("kind");
  if (kind !== null && !(kind in MONEY_CATEGORIES)) throw invalid("kind");
  const category = query.get("category");
  if (category !== null && (category.trim() === "" || [...category].length > 40)) throw invalid("category");
  const month = query.get("month");
  if (month !== null && !monthPattern.test(month)) throw invalid("month");
  return { sort, kind, category: category?.trim() ?? null, month };
}

function matchesCategory(entry, category) {
  if (MONEY_CATEGORIES[entry.kind].includes(category) || category === "custom") return entry.category === category;
  return entry.category === "custom" && collator.compare(entry.customCategory ?? "", category) === 0;
}

const byDate = (a, b) => a.occurredOn.localeCompare(b.occurredOn) || a.createdAt.localeCompare(b.createdAt);
const orders = {
  newest: (a, b) => byDate(b, a),
  oldest: byDate,
  amountDesc: (a, b) => b.amount - a.amount || byDate(b, a),
};

function monthTotals(entries, months) {
  return [...months].sort().reverse().map((month) => {
    const totals = { month, income: 0, expense: 0 };
    for (const e of entries) if (!e.voidedAt && e.occurredOn.startsWith(month)) totals[e.kind] += e.amount;
    return totals;
  });
}

/** Custom names are one blank between words, 1 to 40 characters. */
function customName(value) {
  if (typeof value !== "string") throw invalid("customCategory");
  const name = value.replace(/\s+/g, " ").trim();
  if ([...name].length < 1 || [...name].length > 40) throw invalid("customCategory");
  return name;
}

function readEntryBody(state, body, shop, member) {
  if (!body || typeof body !== "object" || Array.isArray(body)) throw invalid("body");
  const { branchId, kind, category, amount, method, occurredOn, note } = body;
  if (typeof branchId !== "string") throw invalid("branchId");
  const branch = shop.branches.find((b) => b.id === branchId.toLowerCase());
  const visible = branch && (member.role === "owner" || (member.branchIds.includes(branch.id) && !branch.closed));
  if (!visible) throw apiError(403, "forbidden", { field: "branchId" });
  if (branch.locked || branch.closed) throw invalid("branchId");
  if (!(kind in MONEY_CATEGORIES)) throw invalid("kind");
  if (typeof category !== "string" || category.length < 1 || category.length > 40) throw invalid("category");
  if (category !== "custom" && !MONEY_CATEGORIES[kind].includes(category)) throw invalid("category");
  const custom = category === "custom" ? customName(body.customCategory) : null;
  if (!Number.isInteger(amount) || amount < 1 || amount > MAX_AMOUNT) throw invalid("amount");
  if (!METHODS.includes(method)) throw invalid("method");
  const today = todayOf(state);
  if (occurredOn !== undefined && (!isCalendarDay(occurredOn) || occurredOn > today)) throw invalid("occurredOn");
  if (note !== undefined && note !== null && typeof note !== "string") throw invalid("note");
  const cleanNote = typeof note === "string" ? note.trim() : "";
  if ([...cleanNote].length > 500) throw invalid("note");
  return {
    branchId: branch.id,
    kind,
    category,
    customCategory: custom,
    amount,
    method,
    occurredOn: occurredOn ?? today,
    note: cleanNote || null,
  };
}

export function moneyRoutes(router, state) {
  router.add("GET", "/v1/shops/:shopId/money-entries/categories", ({ req, params, user, query }) => {
    const { shop, member } = requireShop(state, params, user);
    const kind = query.get("kind");
    if (!(kind in MONEY_CATEGORIES)) throw invalid("kind");
    const names = new Map();
    for (const e of visibleEntries(state, req, shop, member)) {
      if (e.kind === kind && e.category === "custom" && e.customCategory && !e.voidedAt) {
        names.set(e.customCategory, (names.get(e.customCategory) ?? 0) + 1);
      }
    }
    const categories = [...names.keys()].sort((a, b) => names.get(b) - names.get(a) || collator.compare(a, b));
    return { body: { categories } };
  });

  router.add("GET", "/v1/shops/:shopId/money-entries", ({ req, params, user, query }) => {
    const { shop, member } = requireShop(state, params, user);
    const { sort, kind, category, month } = readFilters(query);
    const chosen = visibleEntries(state, req, shop, member).filter(
      (e) =>
        (!kind || e.kind === kind) &&
        (!category || matchesCategory(e, category)) &&
        (!month || e.occurredOn.startsWith(month)),
    );
    chosen.sort(orders[sort]);
    const { page, next } = paginate(chosen, query, state.config.pageSize);
    const months = sort === "amountDesc" ? [] : [...new Set(page.map((e) => e.occurredOn.slice(0, 7)))];
    return {
      body: {
        entries: page.map((e) => entryAnswer(shop, e)),
        ...(months.length ? { months: monthTotals(chosen, months) } : {}),
        next,
      },
    };
  });

  router.add("POST", "/v1/shops/:shopId/money-entries", ({ params, user, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const fields = readEntryBody(state, body, shop, member);
    const entry = {
      id: randomUUID(),
      shopId: shop.id,
      ...fields,
      byUserId: user.id,
      by: state.users.get(user.id)?.name ?? "",
      createdAt: nowOf(state).toISOString(),
      voidedAt: null,
      voidReason: null,
    };
    store(state).push(entry);
    return { status: 201, body: { entry: entryAnswer(shop, entry) } };
  });

  router.add("POST", "/v1/shops/:shopId/money-entries/:id/void", ({ req, params, user, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const id = requireId(params.id);
    const entry = visibleEntries(state, req, shop, member).find((e) => e.id === id);
    if (!entry) throw apiError(404, "not_found");
    const reason = typeof body?.reason === "string" ? body.reason.trim() : "";
    if ([...reason].length < 1 || [...reason].length > 200) throw invalid("reason");
    if (entry.voidedAt) throw apiError(409, "already_voided");
    entry.voidedAt = nowOf(state).toISOString();
    entry.voidReason = reason;
    return { body: { entry: entryAnswer(shop, entry) } };
  });
}

// --- seed ------------------------------------------------------------------------

const customNames = {
  expense: ["Reklam", "Kırtasiye", "Vitrin camı tamiri", "Güvenlik kamerası"],
  income: ["Kılıf baskı hizmeti", "Eski vitrin satışı", "Danışmanlık"],
};
const notes = [
  "Şubat kirası, İzmir şubesi",
  "Çay ocağı – haftalık",
  "Elektrik faturası; sayaç değişti",
  "Kargo: Ağrı'ya gönderim",
  "POS kesintisi (Ziraat)",
  "Hurda ekranlar, 14 adet",
  "Turkcell hat primi",
  "Öğle yemeği: ekip",
  null,
  null,
  null,
];
const amountRanges = {
  rent: [900_000, 1_500_000],
  salary: [1_700_000, 2_400_000],
  utilities: [80_000, 350_000],
  internet: [40_000, 120_000],
  tax: [100_000, 400_000],
  pos_fee: [5_000, 90_000],
  shipping: [3_000, 40_000],
  food: [2_000, 35_000],
  cleaning: [10_000, 60_000],
  other: [5_000, 150_000],
  line: [20_000, 250_000],
  bill_commission: [1_000, 30_000],
  imei_registration: [50_000, 400_000],
  data_transfer: [15_000, 80_000],
  scrap: [10_000, 200_000],
  custom: [10_000, 300_000],
};
const voidReasons = ["Yanlış tutar girildi", "Mükerrer kayıt", "Şube yanlış seçildi", "Müşteri iade etti"];

/** The seeded entries' store; a test may add more through the route. */
export function seedMoney(state) {
  const entries = (state.moneyEntries = []);
  const random = seededRandom(20_251_701);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const between = ([lo, hi]) => Math.round((lo + random() * (hi - lo)) / 100) * 100;
  const now = nowOf(state);
  const today = istanbulDay(now);
  const tekno = seedIds.teknoShop;
  const branches = [seedIds.teknoMerkez, seedIds.teknoKadikoy, seedIds.teknoBornova];
  const owner = { byUserId: seedIds.demoUser, by: "Ayşe Demir" };
  const staff = { byUserId: seedIds.staffUser, by: "Ali Kaya" };
  const add = (shopId, fields) => {
    const hour = 9 + Math.floor(random() * 10);
    const entry = {
      id: randomUUID(),
      shopId,
      customCategory: null,
      note: null,
      method: pick(["cash", "cash", "card", "transfer"]),
      ...owner,
      createdAt: istanbulInstant(fields.occurredOn, hour, Math.floor(random() * 60)),
      voidedAt: null,
      voidReason: null,
      ...fields,
    };
    if (entry.createdAt > now.toISOString()) entry.createdAt = now.toISOString();
    entries.push(entry);
    return entry;
  };

  // Monthly bills on the month's edges: rent on the first day, salaries on the last.
  const first = monthStart(today, -17);
  for (let m = 0; m < 18; m += 1) {
    const start = monthStart(first, m);
    const end = addDays(monthStart(first, m + 1), -1);
    for (const branchId of branches) {
      if (start <= today) add(tekno, { branchId, kind: "expense", category: "rent", amount: between(amountRanges.rent), method: "transfer", occurredOn: start, note: "Aylık kira" });
      if (end <= today) add(tekno, { branchId, kind: "expense", category: "salary", amount: between(amountRanges.salary), method: "transfer", occurredOn: end });
    }
  }
  // Day-to-day entries spread over the eighteen months.
  const days = Math.round((Date.parse(today) - Date.parse(first)) / 86_400_000);
  while (entries.length < 1480) {
    const kind = random() < 0.55 ? "expense" : "income";
    const custom = random() < 0.08;
    const category = custom ? "custom" : pick(MONEY_CATEGORIES[kind]);
    const occurredOn = addDays(first, Math.floor(random() * (days + 1)));
    const entry = add(tekno, {
      branchId: pick(branches),
      kind,
      category,
      customCategory: custom ? pick(customNames[kind]) : null,
      amount: between(amountRanges[category] ?? amountRanges.other),
      occurredOn,
      note: pick(notes),
    });
    if (random() < 0.03) {
      entry.voidedAt = new Date(Date.parse(entry.createdAt) + 3_600_000).toISOString();
      entry.voidReason = pick(voidReasons);
    }
  }
  // Today at the Kadıköy counter, entered by the staff member.
  const todayStart = Date.parse(`${today}T00:00:00+03:00`);
  [
    { kind: "income", category: "line", amount: 45_000, note: "Vodafone hat primi" },
    { kind: "expense", category: "food", amount: 8_750, note: "Çay ve simit" },
    { kind: "income", category: "custom", customCategory: "Kılıf baskı hizmeti", amount: 25_000 },
  ].forEach((fields, i) => {
    add(tekno, {
      branchId: seedIds.teknoKadikoy,
      method: "cash",
      occurredOn: today,
      ...staff,
      ...fields,
      createdAt: new Date(Math.max(todayStart, now.getTime() - (i + 1) * 25 * 60_000)).toISOString(),
    });
  });
  // A handful for the second shop.
  for (let i = 0; i < 8; i += 1) {
    const kind = i % 3 === 0 ? "income" : "expense";
    const category = pick(MONEY_CATEGORIES[kind]);
    add(seedIds.maviShop, { branchId: seedIds.maviMerkez, kind, category, amount: between(amountRanges[category]), occurredOn: addDays(today, -i * 9) });
  }
}
