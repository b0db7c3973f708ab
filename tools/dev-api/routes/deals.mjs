// Sales and purchases as records: the deals list, reading one deal, recording a sale
// (stock devices and counted products from one branch), and voiding a sale or a
// purchase. Devices move through routes/stock.mjs, product quantities only through
// lib/productStock.mjs, money only through lib/ledger.mjs.
import { requireShop, visibleBranches } from "../lib/access.mjs";
import { foldText, seededId, seededRandom } from "../lib/days.mjs";
import { apiError, boundedText, paginate, uuidPattern } from "../lib/http.mjs";
import { PAYMENT_METHODS, postLine, recordPayment } from "../lib/ledger.mjs";
import { applyStockChanges, dealStockReversal, findProduct, isBelowMin, levelOf, stockShortfall } from "../lib/productStock.mjs";
import { seedIds } from "../lib/seedIds.mjs";
import { liveContact } from "./contacts.mjs";
import { catalogueModels } from "./models.mjs";
import { seedProductVolume } from "./products.mjs";
import { addDevice, addPurchase, addSale, applyVoid, deviceName, imeiFrom, requireDeal, voidRefusal } from "./stock.mjs";

const DEAL_KINDS = ["sale", "purchase"];
const DEAL_SORTS = ["newest", "oldest", "amountDesc"];
const MAX_KURUS = 10_000_000_000;
const MAX_QTY = 100_000;
const MAX_LINES = 100;

const invalid = (field, message) => apiError(400, "validation_failed", message ? { field, message } : { field });
const isKurus = (value, min) => Number.isInteger(value) && value >= min && value <= MAX_KURUS;
const isId = (value) => typeof value === "string" && uuidPattern.test(value);

// --- answers -------------------------------------------------------------------

function contactOf(state, deal) {
  const contact = deal.contactId ? state.contacts?.get(deal.contactId) : null;
  return contact ? { id: contact.id, name: contact.name } : null;
}

/** The name a deal shows for its party: the contact, else a name recorded without one. */
function partyName(state, deal) {
  return contactOf(state, deal)?.name ?? deal.sellerName ?? deal.buyerName ?? null;
}

function lineLabel(state, line) {
  if (line.label) return line.label;
  const item = line.itemId && state.items?.get(line.itemId);
  if (item) return deviceName(state, item);
  const product = line.productId && state.products?.get(line.productId);
  return product?.name ?? "";
}

const branchName = (shop, branchId) => shop.branches.find((b) => b.id === branchId)?.name ?? null;

/** Who recorded the deal: a user's name (older records keep the name itself). */
function recorder(state, deal) {
  if (!deal.createdBy) return "";
  return state.users.get(deal.createdBy)?.name ?? deal.createdBy;
}

export function dealAnswer(state, shop, deal) {
  return {
    deal: {
      id: deal.id,
      kind: deal.kind,
      createdAt: deal.createdAt,
      voidedAt: deal.voidedAt,
      voidReason: deal.voidReason,
      contact: contactOf(state, deal),
      sellerName: deal.contactId ? null : (deal.sellerName ?? deal.buyerName ?? null),
      branch: branchName(shop, deal.branchId) ?? "",
      createdBy: recorder(state, deal),
      total: deal.total,
      paid: deal.paid,
    },
    lines: deal.lines.map((line) => ({
      id: line.id,
      itemId: line.itemId,
      productId: line.productId,
      label: lineLabel(state, line),
      quantity: line.quantity,
      price: line.price,
      belowMin: Boolean(line.belowMin),
    })),
  };
}

function dealRow(state, shop, deal) {
  const [first, ...more] = deal.lines;
  const headline = first ? lineLabel(state, first) : "";
  return {
    id: deal.id,
    kind: deal.kind,
    device: more.length > 0 ? `${headline} +${more.length}` : headline,
    price: deal.total,
    who: partyName(state, deal),
    createdAt: deal.createdAt,
    branch: branchName(shop, deal.branchId),
    voidedAt: deal.voidedAt,
  };
}

/** What a search matches: the party, every line's label and the IMEIs of its devices. */
function searchText(state, deal) {
  const parts = [partyName(state, deal) ?? ""];
  for (const line of deal.lines) {
    parts.push(lineLabel(state, line));
    const item = line.itemId && state.items?.get(line.itemId);
    if (item) for (const identifier of item.identifiers) parts.push(identifier.value);
  }
  return foldText(parts.join(" "));
}

function listScope(shop, member, req) {
  const asked = req.headers["x-branch-id"];
  const visible = visibleBranches(shop, member).map((b) => b.id);
  if (asked === undefined || asked === "") return new Set(visible);
  if (!isId(asked)) throw invalid("x-branch-id");
  if (!visible.includes(asked.toLowerCase())) throw apiError(403, "forbidden");
  return new Set([asked.toLowerCase()]);
}

function dealRows(state, shop, scope, { kind, sort, terms }) {
  const deals = [];
  for (const deal of state.deals.values()) {
    if (deal.shopId !== shop.id || deal.kind !== kind || !scope.has(deal.branchId)) continue;
    if (terms.length > 0) {
      const text = searchText(state, deal);
      if (!terms.every((t) => text.includes(t))) continue;
    }
    deals.push(deal);
  }
  const newest = (a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : a.id.localeCompare(b.id));
  const order = {
    newest,
    oldest: (a, b) => -newest(a, b),
    amountDesc: (a, b) => b.total - a.total || newest(a, b),
  };
  return deals.sort(order[sort]);
}

// --- a sale's body ---------------------------------------------------------------

/** The one-device shorthand {itemId, contactId, price, warrantyDays, payments} as one line. */
function saleLinesOf(body) {
  if (body.lines === undefined && body.itemId !== undefined) {
    return [{ itemId: body.itemId, price: body.price, ...(body.warrantyDays !== undefined ? { warrantyDays: body.warrantyDays } : {}) }];
  }
  if (!Array.isArray(body.lines) || body.lines.length < 1 || body.lines.length > MAX_LINES) throw invalid("lines");
  return body.lines;
}

/** Lines checked for their shape only: kind, bounds, and no device or product twice. */
function checkLineShapes(lines) {
  const seen = new Set();
  return lines.map((line) => {
    if (!line || typeof line !== "object") throw invalid("lines");
    const device = line.itemId !== undefined;
    if (device === (line.productId !== undefined)) throw invalid("lines", "an item or a product");
    if (!isKurus(line.price, 1)) throw invalid("lines", "price");
    const id = device ? line.itemId : line.productId;
    if (!isId(id)) throw invalid("lines", device ? "itemId" : "productId");
    if (seen.has(id.toLowerCase())) throw invalid("lines", "repeated line");
    seen.add(id.toLowerCase());
    if (device) {
      const warrantyDays = line.warrantyDays ?? 0;
      if (!Number.isInteger(warrantyDays) || warrantyDays < 0 || warrantyDays > 730) throw invalid("lines", "warrantyDays");
      return { itemId: id.toLowerCase(), price: line.price, warrantyDays };
    }
    if (!Number.isInteger(line.quantity) || line.quantity < 1 || line.quantity > MAX_QTY) throw invalid("lines", "quantity");
    return { productId: id.toLowerCase(), quantity: line.quantity, price: line.price };
  });
}

function checkPayments(value, total) {
  const payments = value ?? [];
  if (!Array.isArray(payments) || payments.length > 3) throw invalid("payments");
  for (const payment of payments) {
    if (!payment || !PAYMENT_METHODS.includes(payment.method) || !isKurus(payment.amount, 1)) throw invalid("payments");
  }
  const paid = payments.reduce((sum, p) => sum + p.amount, 0);
  if (paid > total) throw invalid("payments", "payments above the total");
  return { payments: payments.map(({ method, amount }) => ({ method, amount })), paid };
}

/** The sale's branch: the body's (needed with products), else the branch of its devices. */
function saleBranch(state, shop, member, body, lines) {
  let branchId = body.branchId;
  if (branchId === undefined) {
    if (lines.some((l) => l.productId)) throw invalid("branchId", "a branch is needed for products");
    branchId = state.items.get(lines[0].itemId)?.branchId ?? null;
  }
  if (typeof branchId !== "string") throw invalid("branchId");
  const branch = visibleBranches(shop, member).find((b) => b.id === branchId.toLowerCase());
  if (!branch || branch.closed || branch.locked) throw invalid("branchId");
  return branch;
}

/**
 * Checks a sale body against the records and answers what to write; throws the
 * first refusal. Nothing is written here.
 */
export function checkSale(state, shop, member, given) {
  const body = given && typeof given === "object" && !Array.isArray(given) ? given : {};
  const lines = checkLineShapes(saleLinesOf(body));
  const branch = saleBranch(state, shop, member, body, lines);
  const contact = body.contactId === undefined || body.contactId === null ? null : liveContact(state, shop.id, body.contactId);
  const total = lines.reduce((sum, l) => sum + l.price * (l.quantity ?? 1), 0);
  const { payments, paid } = checkPayments(body.payments, total);

  const planned = lines.map((line) => {
    if (line.itemId) {
      const item = state.items.get(line.itemId);
      if (!item || item.shopId !== shop.id) throw apiError(404, "not_found", { itemId: line.itemId });
      if (item.ownership !== "stock" || item.branchId !== branch.id) throw apiError(409, "item_not_in_stock", { itemId: item.id });
      return { ...line, label: deviceName(state, item), belowMin: item.minPrice !== null && line.price < item.minPrice, costSnapshot: item.cost ?? null };
    }
    const product = findProduct(state, shop.id, line.productId);
    if (!product) throw apiError(404, "not_found", { productId: line.productId });
    if (product.archivedAt) throw apiError(409, "product_archived", { productId: product.id });
    return { ...line, label: product.name, belowMin: isBelowMin(product, line.price), costSnapshot: product.avgCost ?? null };
  });
  const changes = planned
    .filter((l) => l.productId)
    .map((l) => ({ shopId: shop.id, productId: l.productId, branchId: branch.id, qty: -l.quantity, kind: "sale" }));
  const shortage = changes.length > 0 ? stockShortfall(state, changes) : null;
  if (shortage) throw shortage;
  if (paid < total && !contact) throw apiError(422, "credit_needs_contact");
  return { branch, contact, lines: planned, payments, total, changes };
}

/**
 * Writes a checked sale: the deal, devices sold, product units out, the unpaid rest
 * on the buyer's account and the payments taken. Answers the deal.
 */
export function recordSale(state, shopId, checked, { by, createdAt, id } = {}) {
  const { branch, contact, lines, payments, total, changes } = checked;
  const deviceLine = lines.find((l) => l.itemId);
  const deal = addSale(state, shopId, {
    ...(id ? { id } : {}),
    ...(createdAt ? { createdAt } : {}),
    branchId: branch.id,
    contactId: contact?.id ?? null,
    lines,
    payments,
    warrantyDays: deviceLine?.warrantyDays ?? 0,
    createdBy: by ?? null,
  });
  if (changes.length > 0) {
    applyStockChanges(state, changes.map((c) => ({ ...c, saleId: deal.id, by: by ?? null, ...(createdAt ? { createdAt } : {}) })));
  }
  const at = createdAt ? { createdAt } : {};
  if (contact) postLine(state, { shopId, contactId: contact.id, source: "sale", amount: total, branchId: branch.id, by, saleId: deal.id, ...at });
  for (const payment of payments) {
    recordPayment(state, {
      shopId, contactId: contact?.id, amount: payment.amount, method: payment.method, direction: "in", branchId: branch.id, by, source: "sale", saleId: deal.id, ...at,
    });
  }
  return deal;
}

/**
 * Voids a deal when nothing has moved since: the devices' own checks, then the
 * product units it brought in must still be there. Takes back its product
 * movements (kind `void` with the deal's id), devices and account lines.
 */
export function voidDealRecord(state, deal, reason, by) {
  const refusal = voidRefusal(state, deal);
  if (refusal) throw refusal;
  const reversal = dealStockReversal(deal).map((change) => ({ ...change, by }));
  if (reversal.length > 0) applyStockChanges(state, reversal);
  applyVoid(state, deal, reason, by);
}

// --- routes --------------------------------------------------------------------

export function dealsRoutes(router, state) {
  router.add("GET", "/v1/shops/:shopId/deals", ({ user, params, query, req }) => {
    const { shop, member } = requireShop(state, params, user);
    const kind = query.get("kind");
    if (!DEAL_KINDS.includes(kind)) throw invalid("kind");
    const sort = query.get("sort") ?? "newest";
    if (!DEAL_SORTS.includes(sort)) throw invalid("sort");
    const q = (query.get("q") ?? "").trim();
    if ([...q].length > 80) throw invalid("q");
    const terms = foldText(q).split(/\s+/).filter(Boolean);
    const rows = dealRows(state, shop, listScope(shop, member, req), { kind, sort, terms });
    const { page, next } = paginate(rows, query, state.config.pageSize);
    return { body: { deals: page.map((deal) => dealRow(state, shop, deal)), next } };
  });

  const readRoute = (kind, param) => ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user);
    const deal = requireDeal(state, shop, params, kind, param);
    const visible = visibleBranches(shop, member).map((b) => b.id);
    if (!visible.includes(deal.branchId)) throw apiError(404, "not_found");
    return { body: dealAnswer(state, shop, deal) };
  };
  router.add("GET", "/v1/shops/:shopId/sales/:saleId", readRoute("sale", "saleId"));
  router.add("GET", "/v1/shops/:shopId/purchases/:purchaseId", readRoute("purchase", "purchaseId"));

  router.add("POST", "/v1/shops/:shopId/sales", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const checked = checkSale(state, shop, member, body);
    const deal = recordSale(state, shop.id, checked, { by: user.id });
    return { status: 201, body: { saleId: deal.id } };
  });

  const voidRoute = (kind, param) => ({ user, params, body }) => {
    const { shop } = requireShop(state, params, user);
    const deal = requireDeal(state, shop, params, kind, param);
    const reason = boundedText(body?.reason, "reason", 200);
    voidDealRecord(state, deal, reason, user.id);
    return { body: { ok: true } };
  };
  router.add("POST", "/v1/shops/:shopId/sales/:saleId/void", voidRoute("sale", "saleId"));
  router.add("POST", "/v1/shops/:shopId/purchases/:purchaseId/void", voidRoute("purchase", "purchaseId"));
}


// --- volume seed ---------------------------------------------------------------

const VOLUME_BRANCHES = [seedIds.teknoMerkez, seedIds.teknoKadikoy, seedIds.teknoBornova];
const VOLUME_DAYS = 548;

/**
 * A shop with a history: `products` products (the products family's volume seed),
 * then `purchases` purchases and `sales` sales over the last 18 months in time
 * order, through the same roads as the routes (stock, devices, accounts). The same
 * counts and seed give the same records. Answers the counts made.
 */
export function seedDealVolume(state, { products = 1500, sales = 5000, purchases = 1500, seed = 1 } = {}) {
  const shopId = seedIds.teknoShop;
  const random = seededRandom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const previousMakeId = state.makeId;
  let sequence = 0;
  state.makeId = () => seededId("70150000", (sequence += 1) + seed * 1_000_000);
  try {
    const catalogue = seedProductVolume(state, { count: products, seed });
    const onSale = catalogue.filter((p) => !p.archivedAt);
    const contacts = [...(state.contacts?.values() ?? [])].filter((c) => c.shopId === shopId && !c.deleted);
    const models = catalogueModels().filter((m) => ["phone", "tablet"].includes(m.category)).slice(0, 60);
    const by = seedIds.demoUser;
    const now = Date.now();
    const events = [];
    for (let n = 0; n < purchases; n += 1) events.push({ kind: "purchase", at: now - Math.floor(random() * VOLUME_DAYS * 86_400_000) - 3_600_000 });
    for (let n = 0; n < sales; n += 1) events.push({ kind: "sale", at: now - Math.floor(random() * VOLUME_DAYS * 86_400_000) - 60_000 });
    events.sort((a, b) => a.at - b.at);

    const devicesInStock = new Map(VOLUME_BRANCHES.map((b) => [b, []]));
    const made = { sales: 0, purchases: 0, voided: 0 };
    let dealNo = 0;
    // IMEIs of their own: above the small seed's, below its fixed devices' 900000s.
    let imeiNo = 100_000 + (seed % 12) * 60_000;
    const nextDealId = () => seededId("5a1e0000", (dealNo += 1) + seed * 1_000_000);

    for (const event of events) {
      const createdAt = new Date(event.at).toISOString();
      const branchId = pick(VOLUME_BRANCHES);
      const contact = contacts.length > 0 && random() < 0.3 ? pick(contacts) : null;
      if (event.kind === "purchase") {
        if (random() < 0.2 && models.length > 0) {
          const model = pick(models);
          const cost = (150 + Math.floor(random() * 500)) * 10_000;
          const item = addDevice(state, shopId, {
            id: seededId("17e60000", imeiNo),
            branchId, modelId: model.id, category: model.category, ownership: "stock", condition: pick(["flawless", "light_scratches", "visible_wear"]),
            origin: "tr", listPrice: Math.round((cost * 1.25) / 10_000) * 10_000, cost, identifiers: [{ kind: "imei", value: imeiFrom((imeiNo += 1)) }], createdAt,
          });
          addPurchase(state, shopId, {
            id: nextDealId(), branchId, createdAt, createdBy: by, lines: [{ id: state.makeId(), itemId: item.id, price: cost }],
            contactId: contact?.id ?? null, sellerName: contact?.name ?? null, payments: [{ method: "cash", amount: cost }],
          });
          devicesInStock.get(branchId).push(item);
        } else {
          const chosen = new Map();
          const count = 1 + Math.floor(random() * 4);
          while (chosen.size < count && onSale.length > 0) chosen.set(pick(onSale).id, null);
          const lines = [...chosen.keys()].map((productId) => {
            const product = state.products.get(productId);
            const unitCost = Math.max(100, product.lastCost ?? Math.round(product.listPrice * 0.55));
            return { id: state.makeId(), productId, label: product.name, quantity: 5 + Math.floor(random() * 36), price: unitCost };
          });
          const total = lines.reduce((sum, l) => sum + l.price * l.quantity, 0);
          const paid = contact && random() < 0.3 ? Math.floor(total / 2) : total;
          const deal = addPurchase(state, shopId, {
            id: nextDealId(), branchId, createdAt, createdBy: by, lines, contactId: contact?.id ?? null, sellerName: contact?.name ?? null,
            payments: paid > 0 ? [{ method: pick(["cash", "transfer"]), amount: paid }] : [],
          });
          applyStockChanges(state, lines.map((l) => ({ shopId, productId: l.productId, branchId, qty: l.quantity, kind: "purchase", unitCost: l.price, purchaseId: deal.id, by, createdAt })));
          if (contact) postLine(state, { shopId, contactId: contact.id, source: "purchase", amount: -total, branchId, by, purchaseId: deal.id, createdAt });
          for (const p of deal.payments) recordPayment(state, { shopId, contactId: contact?.id, amount: p.amount, method: p.method, direction: "out", branchId, by, source: "purchase", purchaseId: deal.id, createdAt });
        }
        made.purchases += 1;
        continue;
      }
      // A sale: sometimes a device bought earlier in the branch, else products the branch holds.
      const lines = [];
      const devices = devicesInStock.get(branchId);
      if (devices.length > 0 && random() < 0.2) {
        const item = devices.splice(Math.floor(random() * devices.length), 1)[0];
        lines.push({ itemId: item.id, price: item.listPrice, warrantyDays: pick([0, 30, 90, 180]) });
      }
      const wanted = lines.length > 0 ? Math.floor(random() * 2) : 1 + Math.floor(random() * 3);
      for (let tries = 0; lines.filter((l) => l.productId).length < wanted && tries < 12; tries += 1) {
        const product = pick(onSale);
        const level = levelOf(product, branchId);
        if (level < 1 || lines.some((l) => l.productId === product.id)) continue;
        lines.push({ productId: product.id, quantity: 1 + Math.floor(random() * Math.min(3, level)), price: product.listPrice > 0 ? product.listPrice : 1_000 });
      }
      if (lines.length === 0) continue;
      const total = lines.reduce((sum, l) => sum + l.price * (l.quantity ?? 1), 0);
      const credit = contact && random() < 0.15;
      const payments = credit ? [] : random() < 0.2 ? [{ method: "cash", amount: Math.ceil(total / 2) }, { method: "card", amount: total - Math.ceil(total / 2) }].filter((p) => p.amount > 0) : [{ method: pick(["cash", "card", "card", "transfer"]), amount: total }];
      const checked = checkSale(state, { id: shopId, branches: state.shops.get(shopId).branches }, { role: "owner", branchIds: [] }, {
        branchId, ...(contact ? { contactId: contact.id } : {}), lines, payments,
      });
      const deal = recordSale(state, shopId, checked, { by, createdAt, id: nextDealId() });
      made.sales += 1;
      if (random() < 0.02) {
        voidDealRecord(state, deal, pick(["Müşteri vazgeçti", "Yanlış ürün seçildi", "Fiyat hatalı girildi"]), by);
        made.voided += 1;
      }
    }
    return { products: catalogue.length, ...made };
  } finally {
    state.makeId = previousMakeId;
  }
}
