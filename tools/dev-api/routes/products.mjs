// Counted products: the list with its search, filters and orders, one product with
// its levels per branch and movements, creation with opening stock, changes, the
// barcode lookup, stock adjustment and archiving. Quantities move only through
// lib/productStock.mjs.
import { requireShop, visibleBranches } from "../lib/access.mjs";
import { foldText, seededId, seededRandom } from "../lib/days.mjs";
import { apiError, paginate, requireId, uuidPattern } from "../lib/http.mjs";
import {
  ADJUSTMENT_REASONS,
  addProduct,
  applyStockChanges,
  applyStockDelta,
  findProduct,
  findProductByBarcode,
  levelOf,
  movementsOf,
  productStores,
  totalUnits,
} from "../lib/productStock.mjs";
import { seedIds } from "../lib/seedIds.mjs";

export const PRODUCT_CATEGORIES = [
  "case", "screen_protector", "lens_protector", "phone_holder", "selfie_stick", "watch_strap", "keyboard", "mouse", "mousepad",
  "webcam", "microphone", "monitor", "laptop_bag", "laptop_stand", "cable", "charger", "powerbank", "headphones", "speaker",
  "memory_card", "flash_drive", "external_storage", "adapter", "spare_part", "other",
];
const PRODUCT_SORTS = ["nameAsc", "nameDesc", "lowStock", "priceDesc", "priceAsc", "popular"];
const MAX_KURUS = 10_000_000_000;
const MAX_QTY = 100_000;

const invalid = (field, message) => apiError(400, "validation_failed", message ? { field, message } : { field });
const isKurus = (value, min = 0) => Number.isInteger(value) && value >= min && value <= MAX_KURUS;
const collator = new Intl.Collator("tr");

// --- answers -------------------------------------------------------------------

function productAnswer(product, units) {
  return {
    id: product.id,
    name: product.name,
    description: product.description,
    category: product.category,
    barcode: product.barcode,
    listPrice: product.listPrice,
    minPrice: product.minPrice,
    avgCost: product.avgCost,
    lastCost: product.lastCost,
    archivedAt: product.archivedAt,
    units,
  };
}

function rowAnswer(product, units) {
  return {
    id: product.id,
    name: product.name,
    listPrice: product.listPrice,
    category: product.category,
    archivedAt: product.archivedAt,
    units,
    barcode: product.barcode,
    avgCost: product.avgCost,
    minPrice: product.minPrice,
    lastCost: product.lastCost,
  };
}

function levelsAnswer(product, shop, member) {
  return visibleBranches(shop, member)
    .filter((branch) => branch.id in product.levels)
    .map((branch) => ({ branchId: branch.id, branch: branch.name, qty: product.levels[branch.id] }));
}

const userName = (state, by) => (by ? (state.users?.get(by)?.name ?? by) : null);

function movementAnswer(state, shop, movement) {
  return {
    id: movement.id,
    qty: movement.qty,
    kind: movement.kind,
    reason: movement.reason,
    note: movement.note,
    by: userName(state, movement.by),
    branch: shop.branches.find((b) => b.id === movement.branchId)?.name ?? null,
    createdAt: movement.createdAt,
    saleId: movement.saleId,
    purchaseId: movement.purchaseId,
  };
}

// --- request checks ------------------------------------------------------------

/** The branch a list counts units in: `branchId`, else the x-branch-id header, else all visible. */
function unitScope(shop, member, query, req) {
  const visible = visibleBranches(shop, member).map((b) => b.id);
  const asked = query.get("branchId") ?? req.headers["x-branch-id"] ?? null;
  if (asked === null || asked === "") return new Set(visible);
  if (typeof asked !== "string" || !uuidPattern.test(asked)) throw invalid("branchId");
  if (!visible.includes(asked.toLowerCase())) throw apiError(403, "forbidden");
  return new Set([asked.toLowerCase()]);
}

/** A branch stock may move into by this caller: visible, open and not locked. */
export function stockBranch(shop, member, branchId, field = "branchId") {
  const branch = typeof branchId === "string" ? visibleBranches(shop, member).find((b) => b.id === branchId.toLowerCase()) : undefined;
  if (!branch || branch.closed || branch.locked) throw invalid(field);
  return branch;
}

function optionalText(value, field, max) {
  if (value === undefined || value === null) return null;
  if (typeof value !== "string") throw invalid(field);
  const text = value.trim();
  if ([...text].length > max) throw invalid(field);
  return text === "" ? null : text;
}

/** The fields of a create or change body that are present, checked and normalised. */
function productFields(body, creating) {
  if (!body || typeof body !== "object" || Array.isArray(body)) throw invalid("body");
  const fields = {};
  if (creating || body.name !== undefined) {
    const name = typeof body.name === "string" ? body.name.trim() : "";
    if ([...name].length < 1 || [...name].length > 120) throw invalid("name");
    fields.name = name;
  }
  if (body.description !== undefined) fields.description = optionalText(body.description, "description", 500);
  if (body.category !== undefined) {
    if (body.category !== null && !PRODUCT_CATEGORIES.includes(body.category)) throw invalid("category");
    fields.category = body.category;
  }
  if (body.barcode !== undefined) {
    if (body.barcode === null) fields.barcode = null;
    else {
      if (typeof body.barcode !== "string") throw invalid("barcode");
      const code = body.barcode.replace(/\s+/g, "");
      if ([...code].length < 1 || [...code].length > 64) throw invalid("barcode");
      fields.barcode = code;
    }
  }
  if (creating || body.listPrice !== undefined) {
    if (!isKurus(body.listPrice)) throw invalid("listPrice");
    fields.listPrice = body.listPrice;
  }
  if (body.minPrice !== undefined) {
    if (body.minPrice !== null && !isKurus(body.minPrice)) throw invalid("minPrice");
    fields.minPrice = body.minPrice;
  }
  return fields;
}

function openingEntries(shop, member, value) {
  if (value === undefined) return [];
  if (!Array.isArray(value) || value.length < 1 || value.length > 100) throw invalid("opening");
  const seen = new Set();
  return value.map((entry) => {
    const branch = stockBranch(shop, member, entry?.branchId, "opening");
    if (seen.has(branch.id)) throw invalid("opening", "duplicate branch");
    seen.add(branch.id);
    if (!Number.isInteger(entry.quantity) || entry.quantity < 1 || entry.quantity > MAX_QTY) throw invalid("opening");
    if (!isKurus(entry.unitCost)) throw invalid("opening");
    return { branchId: branch.id, quantity: entry.quantity, unitCost: entry.unitCost };
  });
}

function requireBarcodeFree(state, shopId, barcode, selfId = null) {
  if (!barcode) return;
  const other = findProductByBarcode(state, shopId, barcode);
  if (other && other.id !== selfId) throw apiError(409, "barcode_taken");
}

function requireProduct(state, shop, params) {
  const product = findProduct(state, shop.id, requireId(params.productId));
  if (!product) throw apiError(404, "not_found");
  return product;
}

/** The signed change an adjustment body asks for, given the branch's current count. */
function adjustmentDelta(body, current) {
  if (body.mode !== "count" && body.mode !== "delta") throw invalid("mode");
  const value = body.value;
  const inRange = Number.isInteger(value) && Math.abs(value) <= MAX_QTY;
  if (!inRange || (body.mode === "count" ? value < 0 : value === 0)) throw invalid("value", "invalid value");
  return body.mode === "count" ? value - current : value;
}

// --- list ----------------------------------------------------------------------

function listRows(state, shop, scope, { terms, category, archived, inStock, sort }) {
  const rows = [];
  for (const product of state.products.values()) {
    if (product.shopId !== shop.id) continue;
    if (Boolean(product.archivedAt) !== archived) continue;
    if (category && product.category !== category) continue;
    const units = totalUnits(product, scope);
    if (inStock && units <= 0) continue;
    if (terms.length > 0) {
      const text = foldText(`${product.name} ${product.barcode ?? ""}`);
      if (!terms.every((t) => text.includes(t))) continue;
    }
    rows.push({ product, units });
  }
  const byName = (a, b) => collator.compare(a.product.name, b.product.name) || a.product.id.localeCompare(b.product.id);
  const order = {
    nameAsc: byName,
    nameDesc: (a, b) => -byName(a, b),
    lowStock: (a, b) => a.units - b.units || byName(a, b),
    priceDesc: (a, b) => b.product.listPrice - a.product.listPrice || byName(a, b),
    priceAsc: (a, b) => a.product.listPrice - b.product.listPrice || byName(a, b),
    popular: (a, b) => b.product.soldUnits - a.product.soldUnits || byName(a, b),
  };
  rows.sort(order[sort]);
  return rows;
}

/** The categories the filter offers: those of the shop's products in the same view, most used first. */
function categoriesOf(state, shop, archived) {
  const counts = new Map();
  for (const product of state.products.values()) {
    if (product.shopId !== shop.id || Boolean(product.archivedAt) !== archived) continue;
    const category = product.category ?? "other";
    counts.set(category, (counts.get(category) ?? 0) + 1);
  }
  return [...counts.entries()].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0])).map(([category]) => category);
}

const flag = (query, name) => {
  const value = query.get(name) ?? "0";
  if (value !== "0" && value !== "1") throw invalid(name);
  return value === "1";
};

// --- routes --------------------------------------------------------------------

export function productsRoutes(router, state) {
  router.add("GET", "/v1/shops/:shopId/products", ({ user, params, query, req }) => {
    const { shop, member } = requireShop(state, params, user);
    productStores(state);
    const q = (query.get("q") ?? "").trim();
    if ([...q].length > 60) throw invalid("q");
    const sort = query.get("sort") ?? "nameAsc";
    if (!PRODUCT_SORTS.includes(sort)) throw invalid("sort");
    const category = query.get("category");
    if (category !== null && !PRODUCT_CATEGORIES.includes(category)) throw invalid("category");
    const archived = flag(query, "archived");
    const inStock = flag(query, "inStock");
    const scope = unitScope(shop, member, query, req);
    const terms = foldText(q).split(/\s+/).filter(Boolean);
    const rows = listRows(state, shop, scope, { terms, category, archived, inStock, sort });
    const { page, next } = paginate(rows, query, state.config.pageSize);
    return {
      body: { products: page.map((r) => rowAnswer(r.product, r.units)), categories: categoriesOf(state, shop, archived), next },
    };
  });

  router.add("POST", "/v1/shops/:shopId/products", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    productStores(state);
    const fields = productFields(body, true);
    const opening = openingEntries(shop, member, body.opening);
    requireBarcodeFree(state, shop.id, fields.barcode);
    const product = addProduct(state, shop.id, fields);
    applyStockChanges(
      state,
      opening.map((entry) => ({
        shopId: shop.id, productId: product.id, branchId: entry.branchId, qty: entry.quantity, kind: "opening", unitCost: entry.unitCost, by: user.id,
      })),
    );
    return { status: 201, body: { product: productAnswer(product, totalUnits(product)) } };
  });

  // Literal segments before the product id.
  router.add("GET", "/v1/shops/:shopId/products/by-barcode/:code", ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user);
    const product = findProductByBarcode(state, shop.id, params.code);
    if (!product) throw apiError(404, "not_found");
    const visible = new Set(visibleBranches(shop, member).map((b) => b.id));
    return { body: { product: productAnswer(product, totalUnits(product, visible)) } };
  });

  router.add("GET", "/v1/shops/:shopId/products/:productId", ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user);
    const product = requireProduct(state, shop, params);
    const levels = levelsAnswer(product, shop, member);
    return { body: { product: productAnswer(product, levels.reduce((sum, l) => sum + l.qty, 0)), levels } };
  });

  router.add("PATCH", "/v1/shops/:shopId/products/:productId", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const product = requireProduct(state, shop, params);
    const fields = productFields(body, false);
    if (body.opening !== undefined) throw invalid("opening");
    if (fields.barcode !== undefined) requireBarcodeFree(state, shop.id, fields.barcode, product.id);
    Object.assign(product, fields);
    const visible = new Set(visibleBranches(shop, member).map((b) => b.id));
    return { body: { product: productAnswer(product, totalUnits(product, visible)) } };
  });

  router.add("GET", "/v1/shops/:shopId/products/:productId/movements", ({ user, params, query }) => {
    const { shop, member } = requireShop(state, params, user);
    const product = requireProduct(state, shop, params);
    const visible = new Set(visibleBranches(shop, member).map((b) => b.id));
    const list = movementsOf(state, product.id).filter((m) => visible.has(m.branchId));
    const { page, next } = paginate(list, query, state.config.pageSize);
    return { body: { movements: page.map((m) => movementAnswer(state, shop, m)), next } };
  });

  router.add("POST", "/v1/shops/:shopId/products/:productId/adjust", ({ user, params, body: given }) => {
    const { shop, member } = requireShop(state, params, user, ["owner", "manager"]);
    const product = requireProduct(state, shop, params);
    const body = given && typeof given === "object" ? given : {};
    const branch = stockBranch(shop, member, body.branchId);
    const delta = adjustmentDelta(body, levelOf(product, branch.id));
    if (!ADJUSTMENT_REASONS.includes(body.reason)) throw invalid("reason");
    const note = optionalText(body.note, "note", 200);
    if (delta !== 0) {
      applyStockDelta(state, { shopId: shop.id, productId: product.id, branchId: branch.id, qty: delta, kind: "adjustment", reason: body.reason, note, by: user.id });
    }
    return { body: { ok: true, qty: levelOf(product, branch.id) } };
  });

  router.add("POST", "/v1/shops/:shopId/products/:productId/archive", ({ user, params }) => {
    const { shop } = requireShop(state, params, user);
    const product = requireProduct(state, shop, params);
    if (totalUnits(product) > 0) throw apiError(409, "product_has_stock");
    product.archivedAt ??= new Date().toISOString();
    return { body: { ok: true } };
  });

  router.add("POST", "/v1/shops/:shopId/products/:productId/unarchive", ({ user, params }) => {
    const { shop } = requireShop(state, params, user);
    const product = requireProduct(state, shop, params);
    product.archivedAt = null;
    return { body: { ok: true } };
  });
}

// --- seed ----------------------------------------------------------------------

/** Fixed products of the seed that tests open by id (Tekno GSM). */
export const productSeed = {
  /** In Merkez (12 opening, 6 bought) and Kadıköy (5); barcode 8690000000017; min price 200 TL. */
  twoBranches: seededId("9d0d0000", 1),
  /** Only in Merkez (3); barcode with a slash. */
  slashBarcode: seededId("9d0d0000", 2),
  /** Only in Kadıköy (4); barcode with a percent sign. */
  percentBarcode: seededId("9d0d0000", 3),
  /** Archived, no stock; barcode 8690000000024. */
  archived: seededId("9d0d0000", 4),
  /** Active, no stock anywhere (a level of 0 in Merkez); no last cost. */
  outOfStock: seededId("9d0d0000", 5),
  /** Active, no level anywhere, no last cost. */
  neverStocked: seededId("9d0d0000", 6),
  /** Stock in all three open branches. */
  threeBranches: seededId("9d0d0000", 7),
};

export const productSeedBarcodes = {
  twoBranches: "8690000000017",
  slashBarcode: "KLF/2024-01",
  percentBarcode: "USB%C-1M",
  archived: "8690000000024",
};

/** The EAN-13 barcode of a 12-digit body. */
export function ean13(body12) {
  const digits = String(body12).padStart(12, "0").slice(-12);
  let sum = 0;
  for (let i = 0; i < 12; i += 1) sum += Number(digits[i]) * (i % 2 === 0 ? 1 : 3);
  return digits + String((10 - (sum % 10)) % 10);
}

const NAME_PARTS = {
  case: ["Silikon kılıf", "Deri cüzdan kılıf", "Şeffaf kılıf", "Darbe emici kılıf"],
  screen_protector: ["Temperli cam", "Nano ekran koruyucu", "Hayalet cam"],
  lens_protector: ["Kamera lens koruyucu"],
  cable: ["USB-C kablo 1 m", "Lightning kablo 1 m", "USB-C - USB-C kablo 2 m", "Micro USB kablo"],
  charger: ["20 W şarj başlığı", "33 W hızlı şarj", "Araç şarjı", "Kablosuz şarj pedi"],
  powerbank: ["Powerbank 10.000 mAh", "Powerbank 20.000 mAh"],
  headphones: ["Kablosuz kulaklık", "Kulak içi kulaklık", "Kafa bantlı kulaklık"],
  memory_card: ["Hafıza kartı 64 GB", "Hafıza kartı 128 GB"],
  adapter: ["USB-C - 3,5 mm dönüştürücü", "OTG adaptör", "USB-C hub"],
  spare_part: ["Şarj soketi", "Batarya", "Ekran (orijinal)", "Arka kapak"],
  phone_holder: ["Araç telefon tutucu", "Masaüstü telefon standı"],
  watch_strap: ["Akıllı saat kordonu"],
};
const MODELS = ["iPhone 11", "iPhone 13", "iPhone 14", "iPhone 15 Pro", "Galaxy S23", "Galaxy A54", "Redmi Note 13", "Pixel 7a", "Evrensel"];
const SEED_BRANCHES = [seedIds.teknoMerkez, seedIds.teknoKadikoy, seedIds.teknoBornova];

/** A product made up for the seeds: name, category and prices from the random source. */
function madeUpProduct(random, n) {
  const categories = Object.keys(NAME_PARTS);
  const category = categories[Math.floor(random() * categories.length)];
  const names = NAME_PARTS[category];
  const name = `${names[Math.floor(random() * names.length)]} ${MODELS[Math.floor(random() * MODELS.length)]} #${n}`;
  const cost = (5 + Math.floor(random() * 400)) * 500;
  const listPrice = Math.round((cost * (1.4 + random())) / 500) * 500;
  return { name, category, cost, listPrice, minPrice: random() < 0.4 ? Math.round((cost * 1.15) / 500) * 500 : null };
}

/**
 * Adds `count` products with EAN-13 barcodes to Tekno GSM over its three open branches:
 * a tenth archived (no stock), a tenth out of stock, the rest with opening stock.
 * The same seed gives the same products; ids and barcodes do not collide with the
 * small seed's. Answers the products added.
 */
export function seedProductVolume(state, { count = 1500, seed = 2024 } = {}) {
  productStores(state);
  const random = seededRandom(seed);
  const base = Date.now() - 540 * 86_400_000;
  const added = [];
  for (let n = 1; n <= count; n += 1) {
    const made = madeUpProduct(random, n);
    const createdAt = new Date(base + Math.floor(random() * 500) * 86_400_000).toISOString();
    const product = addProduct(state, seedIds.teknoShop, {
      id: seededId("9d0e0000", n + seed * 100_000),
      name: made.name,
      category: made.category,
      barcode: ean13(`86${String(seed % 100).padStart(2, "0")}${String(n).padStart(8, "0")}`),
      listPrice: made.listPrice,
      minPrice: made.minPrice,
      createdAt,
    });
    const roll = n % 10;
    if (roll === 0) product.archivedAt = new Date(Date.parse(createdAt) + 86_400_000).toISOString();
    const stocked = roll === 0 || roll === 1 ? [] : SEED_BRANCHES.filter(() => random() < 0.7);
    if (roll > 1 && stocked.length === 0) stocked.push(SEED_BRANCHES[n % 3]);
    applyStockChanges(
      state,
      stocked.map((branchId) => ({
        shopId: seedIds.teknoShop, productId: product.id, branchId, qty: 1 + Math.floor(random() * 40), kind: "opening", unitCost: made.cost, by: "Ayşe Demir", createdAt,
      })),
    );
    // Out of stock: it had stock once, all sold or written off.
    if (roll === 1) {
      applyStockChanges(state, [
        { shopId: seedIds.teknoShop, productId: product.id, branchId: SEED_BRANCHES[n % 3], qty: 5, kind: "opening", unitCost: made.cost, by: "Ayşe Demir", createdAt },
        { shopId: seedIds.teknoShop, productId: product.id, branchId: SEED_BRANCHES[n % 3], qty: -5, kind: "adjustment", reason: "lost", by: "Ayşe Demir", createdAt },
      ]);
    }
    added.push(product);
  }
  return added;
}

function buildProductSeed(state) {
  const shopId = seedIds.teknoShop;
  const at = (days) => new Date(Date.now() - days * 86_400_000).toISOString();
  const opening = (product, branchId, qty, unitCost, days) =>
    ({ shopId, productId: product.id, branchId, qty, kind: "opening", unitCost, by: "Ayşe Demir", createdAt: at(days) });
  const add = (key, fields) => addProduct(state, shopId, { id: productSeed[key], createdAt: at(90), ...fields });

  const two = add("twoBranches", {
    name: "Silikon kılıf iPhone 13", category: "case", barcode: productSeedBarcodes.twoBranches, listPrice: 25_000, minPrice: 20_000,
    description: "Mat siyah, kamera çıkıntılı",
  });
  applyStockChanges(state, [opening(two, seedIds.teknoMerkez, 12, 9_000, 90), opening(two, seedIds.teknoKadikoy, 5, 10_000, 80)]);
  const slash = add("slashBarcode", { name: "Deri cüzdan kılıf Galaxy S23", category: "case", barcode: productSeedBarcodes.slashBarcode, listPrice: 45_000 });
  applyStockChanges(state, [opening(slash, seedIds.teknoMerkez, 3, 21_000, 70)]);
  const percent = add("percentBarcode", { name: "USB-C kablo 1 m", category: "cable", barcode: productSeedBarcodes.percentBarcode, listPrice: 15_000, minPrice: 12_000 });
  applyStockChanges(state, [opening(percent, seedIds.teknoKadikoy, 4, 6_000, 60)]);
  const archived = add("archived", { name: "Kulak içi kulaklık eski model", category: "headphones", barcode: productSeedBarcodes.archived, listPrice: 30_000 });
  applyStockChanges(state, [opening(archived, seedIds.teknoMerkez, 2, 12_000, 200)]);
  applyStockChanges(state, [{ shopId, productId: archived.id, branchId: seedIds.teknoMerkez, qty: -2, kind: "adjustment", reason: "damaged", by: "Ayşe Demir", createdAt: at(150) }]);
  archived.archivedAt = at(140);
  const out = add("outOfStock", { name: "Araç telefon tutucu", category: "phone_holder", listPrice: 35_000 });
  out.levels[seedIds.teknoMerkez] = 0;
  add("neverStocked", { name: "Temperli cam iPhone 15 Pro", category: "screen_protector", listPrice: 20_000 });
  const three = add("threeBranches", { name: "20 W şarj başlığı", category: "charger", barcode: "8690000000031", listPrice: 40_000, minPrice: 30_000 });
  applyStockChanges(state, [
    opening(three, seedIds.teknoMerkez, 8, 18_000, 100),
    opening(three, seedIds.teknoKadikoy, 6, 18_000, 100),
    opening(three, seedIds.teknoBornova, 4, 18_000, 100),
  ]);

  // Some more everyday stock, so the list pages and sorts have rows to work on.
  const random = seededRandom(1923);
  for (let n = 1; n <= 40; n += 1) {
    const made = madeUpProduct(random, n);
    const product = addProduct(state, shopId, {
      id: seededId("9d0d0000", 100 + n), name: made.name.replace(/ #\d+$/, ""), category: made.category,
      barcode: ean13(`869100${String(n).padStart(6, "0")}`), listPrice: made.listPrice, minPrice: made.minPrice, createdAt: at(120 - n),
    });
    applyStockChanges(
      state,
      SEED_BRANCHES.filter(() => random() < 0.6).map((branchId) => opening(product, branchId, 1 + Math.floor(random() * 25), made.cost, 120 - n)),
    );
  }
}

// The seed is the same after every reset, so it is built once and copied afterwards.
let seedTemplate = null;

export function seedProducts(state) {
  if (!seedTemplate) {
    let sequence = 0;
    const scratch = { products: new Map(), productMovements: new Map(), makeId: () => seededId("9d0f0000", (sequence += 1)) };
    buildProductSeed(scratch);
    seedTemplate = { products: [...scratch.products.values()], movements: [...scratch.productMovements.entries()] };
  }
  state.products = new Map(structuredClone(seedTemplate.products).map((p) => [p.id, p]));
  state.productMovements = new Map(structuredClone(seedTemplate.movements));
}
