// Device models: the shared catalogue every shop searches, and each shop's own
// models for what the catalogue lacks. Devices name themselves after their model
// at read time, so a rename shows everywhere at once.
import { randomUUID } from "node:crypto";
import { requireShop } from "../lib/access.mjs";
import { apiError, boundedText, paginate, requireId } from "../lib/http.mjs";
import { foldText, seededId, seededRandom } from "../lib/days.mjs";
import { seedIds } from "../lib/seedIds.mjs";

export const DEVICE_CATEGORIES = [
  "phone", "tablet", "laptop", "desktop", "smartwatch", "earbuds", "smart_ring", "console", "controller", "powerbank", "other",
];

const COLORS = ["Siyah", "Beyaz", "Mavi", "Kırmızı", "Yeşil", "Mor", "Pembe", "Gri", "Gümüş", "Altın", "Lacivert", "Titanyum"];
const STORAGE_BY_CATEGORY = {
  phone: [[64, 128], [128, 256], [128, 256, 512], [256, 512, 1024], [32, 64], [64, 128, 256]],
  tablet: [[64, 256], [128, 256, 512], [256, 512, 1024, 2048]],
  laptop: [[256, 512], [512, 1024], [256, 512, 1024]],
  desktop: [[256, 512], [512, 1024, 2048]],
  smartwatch: [[32], [64], []],
  console: [[512], [825], [1024], [64]],
};

// [brand, category, names]: names expand from series and numbers.
function catalogueSource() {
  const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
  const cross = (prefixes, middles, suffixes) => prefixes.flatMap((p) => middles.flatMap((m) => suffixes.map((s) => `${p}${m}${s}`)));
  const iphones = ["6", "6 Plus", "6s", "6s Plus", "SE", "7", "7 Plus", "8", "8 Plus", "X", "XR", "XS", "XS Max", "11", "11 Pro", "11 Pro Max", "SE (2020)", "12 mini", "12", "12 Pro", "12 Pro Max", "13 mini", "13", "13 Pro", "13 Pro Max", "SE (2022)", "14", "14 Plus", "14 Pro", "14 Pro Max", "15", "15 Plus", "15 Pro", "15 Pro Max", "16", "16 Plus", "16 Pro", "16 Pro Max", "16e"];
  return [
    ["Apple", "phone", iphones.map((n) => `iPhone ${n}`)],
    ["Samsung", "phone", [
      ...cross(["Galaxy S"], range(8, 25), ["", "+", " Ultra", " FE"]),
      ...cross(["Galaxy A"], range(1, 56).map((n) => String(n).padStart(2, "0")), ["", " 5G"]),
      ...cross(["Galaxy M"], range(10, 35), [""]),
      ...cross(["Galaxy Note "], range(8, 20), ["", " Ultra", " Lite"]),
      ...cross(["Galaxy Z "], ["Flip", "Fold"], range(1, 6).map((n) => ` ${n}`)),
    ]],
    ["Xiaomi", "phone", [
      ...cross(["Redmi Note "], range(7, 14), ["", " Pro", " Pro+", " 5G", "S", "T"]),
      ...cross(["Redmi "], range(7, 14), ["", "A", "C", " 5G"]),
      ...cross(["Xiaomi "], range(10, 15), ["", " Pro", " Ultra", "T", "T Pro", " Lite"]),
      ...cross(["Poco "], ["X", "F", "M", "C"], range(2, 7).map(String)).flatMap((n) => [n, `${n} Pro`]),
    ]],
    ["Huawei", "phone", [...cross(["P"], range(20, 60), ["", " Pro"]), ...cross(["Mate "], range(20, 40), ["", " Pro"]), ...cross(["nova "], range(5, 12), ["", "i", " Pro"])]],
    ["Oppo", "phone", [...cross(["Reno"], range(2, 12), ["", " Pro", " F", " Z"]), ...cross(["A"], range(5, 40), [""])]],
    ["realme", "phone", [...cross([""], range(5, 12), ["", " Pro", " Pro+", "i"]), ...cross(["C"], range(11, 55), [""])]],
    ["Honor", "phone", [...cross([""], range(8, 60), ["", " Lite"]).filter((_, i) => i % 4 !== 3), ...cross(["X"], range(6, 9), ["", "a", "b", "c"])]],
    ["vivo", "phone", [...cross(["Y"], range(11, 40), ["", "s"]), ...cross(["V"], range(20, 40), ["", " Pro"])]],
    ["OnePlus", "phone", [...cross([""], range(5, 13), ["", "T", " Pro", "R"]), ...cross(["Nord "], ["2", "3", "4", "CE", "CE 2", "CE 3", "CE 4", "N10", "N20", "N30"], ["", " 5G"])]],
    ["Google", "phone", cross(["Pixel "], range(3, 9), ["", "a", " XL", " Pro", " Pro XL", " Pro Fold"])],
    ["Tecno", "phone", [...cross(["Spark "], range(5, 30), ["", " Pro"]), ...cross(["Camon "], range(15, 30), ["", " Pro", " Premier"])]],
    ["Infinix", "phone", [...cross(["Hot "], range(8, 40), ["", " Play"]), ...cross(["Note "], range(7, 30), [""])]],
    ["Reeder", "phone", cross(["P"], range(10, 13), ["", " Blue", " Blue Max", " Blue Max Pro", " Blue Max Pro Lite"])],
    ["General Mobile", "phone", cross(["GM "], range(8, 24), ["", " Pro", " Plus"])],
    ["Casper", "phone", cross(["VIA "], ["A3", "A4", "E3", "F3", "F30", "G4", "M4", "S", "X20", "X23", "X30", "X40"], ["", " Plus"])],
    ["Nokia", "phone", cross([""], ["1", "2", "3", "4", "5", "6", "7", "8", "C1", "C2", "C10", "C20", "C21", "C30", "C32", "G10", "G11", "G20", "G21", "G22", "G42", "X10", "X20", "X30"], ["", ".1", ".2"])],
    ["Motorola", "phone", [...cross(["moto g"], range(7, 40), [""]), ...cross(["moto e"], range(6, 22), [""]), ...cross(["edge "], range(20, 40), ["", " Pro", " Neo"])]],
    ["TCL", "phone", cross([""], range(10, 40), [""])],
    ["Apple", "tablet", [...cross(["iPad "], range(5, 11), [". nesil"]), ...cross(["iPad Air "], range(2, 7), ["", " 13 inç"]), ...cross(["iPad Pro "], ["9,7", "10,5", "11", "12,9", "13"], ["", " (2. nesil)", " (3. nesil)", " (4. nesil)", " M4"]), ...cross(["iPad mini "], range(4, 7), [""])]],
    ["Samsung", "tablet", [...cross(["Galaxy Tab S"], range(6, 10), ["", "+", " Ultra", " FE", " Lite"]), ...cross(["Galaxy Tab A"], range(7, 9), ["", " Lite", "+"])]],
    ["Xiaomi", "tablet", cross(["Pad "], range(5, 7), ["", " Pro"]).concat(cross(["Redmi Pad"], ["", " SE", " Pro"], [""]))],
    ["Lenovo", "tablet", cross(["Tab "], ["M8", "M9", "M10", "M11", "P11", "P12", "K10"], ["", " Plus", " Pro"])],
    ["Huawei", "tablet", cross(["MatePad "], ["10.4", "11", "11.5", "Air", "Pro 11", "Pro 12.6", "SE", "T10", "T10s"], [""])],
    ["Apple", "laptop", cross(["MacBook "], ["Air 13 M1", "Air 13 M2", "Air 15 M2", "Air 13 M3", "Air 15 M3", "Air 13 M4", "Pro 13 M1", "Pro 13 M2", "Pro 14 M1 Pro", "Pro 14 M2 Pro", "Pro 14 M3", "Pro 14 M3 Pro", "Pro 16 M1 Max", "Pro 16 M3 Max", "Pro 14 M4", "Pro 16 M4 Pro", "Air 13 Intel (2020)", "Pro 13 Intel (2020)", "Pro 16 Intel (2019)"], [""])],
    ["Lenovo", "laptop", [...cross(["ThinkPad "], ["E14", "E15", "E16", "T14", "T14s", "T15", "X1 Carbon", "X13", "L14", "L15", "P14s"], [" Gen 1", " Gen 2", " Gen 3", " Gen 4", " Gen 5"]), ...cross(["IdeaPad "], ["1", "3", "5", "Slim 3", "Slim 5", "Gaming 3", "Flex 5"], [" 14", " 15", " 16"]), ...cross(["Legion "], ["5", "5 Pro", "7", "Slim 5", "Slim 7"], [" 16"])]],
    ["HP", "laptop", [...cross(["Pavilion "], ["14", "15", "x360 14", "Aero 13", "Gaming 15"], [""]), ...cross(["ProBook "], ["440", "450", "455", "640", "650"], [" G7", " G8", " G9", " G10"]), ...cross(["EliteBook "], ["830", "840", "850", "860"], [" G7", " G8", " G9", " G10"]), ...cross(["Victus "], ["15", "16"], ["", "-fa", "-fb"])]],
    ["Dell", "laptop", [...cross(["Latitude "], ["3420", "3520", "5420", "5520", "7420", "3440", "3540", "5440", "5540", "7440"], [""]), ...cross(["Inspiron "], ["3511", "3520", "3530", "5510", "5515", "5620", "7420", "14", "15", "16"], [""]), ...cross(["XPS "], ["13", "15", "17", "13 Plus", "14", "16"], [""]), ...cross(["Vostro "], ["3510", "3520", "3530", "5620", "5630"], [""])]],
    ["Asus", "laptop", [...cross(["VivoBook "], ["14", "15", "16", "S14", "S15", "Go 14", "Go 15", "Pro 15"], [""]), ...cross(["ZenBook "], ["13", "14", "14 OLED", "15", "Duo", "S 13"], [""]), ...cross(["ROG "], ["Strix G15", "Strix G16", "Strix G17", "Zephyrus G14", "Zephyrus G16", "Flow X13"], [""]), ...cross(["TUF Gaming "], ["A15", "A16", "F15", "F17"], [""])]],
    ["Acer", "laptop", [...cross(["Aspire "], ["3", "5", "7", "Vero"], [" 14", " 15", " 16"]), ...cross(["Nitro "], ["5", "V 15", "V 16", "16"], [""]), ...cross(["Swift "], ["3", "5", "Go 14", "X 14"], [""])]],
    ["Casper", "laptop", cross(["Excalibur "], ["G770", "G870", "G900", "G911", "G915"], ["", " i5", " i7"]).concat(cross(["Nirvana "], ["C350", "C370", "C600", "S500", "X400", "X600"], [""]))],
    ["Monster", "laptop", cross([""], ["Abra A5", "Abra A7", "Tulpar T5", "Tulpar T7", "Huma H4", "Huma H5", "Semruk S7"], [" V17.1", " V18.1", " V19.1", " V20.1", " V21.1"])],
    ["Apple", "desktop", ["iMac 24 M1", "iMac 24 M3", "iMac 24 M4", "iMac 27 (2020)", "Mac mini M1", "Mac mini M2", "Mac mini M2 Pro", "Mac mini M4", "Mac Studio M1 Max", "Mac Studio M2 Max", "Mac Pro (2019)"]],
    ["Apple", "smartwatch", [...cross(["Watch Series "], range(3, 10), [" 41 mm", " 45 mm", " 42 mm", " 46 mm"]), ...cross(["Watch SE "], ["", "(2. nesil) "], ["40 mm", "44 mm"]), "Watch Ultra", "Watch Ultra 2"]],
    ["Samsung", "smartwatch", cross(["Galaxy Watch"], ["4", "4 Classic", "5", "5 Pro", "6", "6 Classic", "7", "Ultra", "FE"], [" 40 mm", " 44 mm"])],
    ["Huawei", "smartwatch", cross(["Watch "], ["GT 2", "GT 3", "GT 3 Pro", "GT 4", "GT 5", "GT 5 Pro", "Fit 2", "Fit 3", "4", "4 Pro"], [""])],
    ["Xiaomi", "smartwatch", ["Watch S1", "Watch S1 Active", "Watch S3", "Watch 2", "Watch 2 Pro", "Redmi Watch 3", "Redmi Watch 4", "Redmi Watch 5"]],
    ["Apple", "earbuds", ["AirPods (2. nesil)", "AirPods (3. nesil)", "AirPods 4", "AirPods 4 ANC", "AirPods Pro", "AirPods Pro 2", "AirPods Max"]],
    ["Samsung", "earbuds", ["Galaxy Buds", "Galaxy Buds+", "Galaxy Buds Live", "Galaxy Buds Pro", "Galaxy Buds2", "Galaxy Buds2 Pro", "Galaxy Buds FE", "Galaxy Buds3", "Galaxy Buds3 Pro"]],
    ["Sony", "console", ["PlayStation 4", "PlayStation 4 Slim", "PlayStation 4 Pro", "PlayStation 5", "PlayStation 5 Dijital", "PlayStation 5 Slim", "PlayStation 5 Pro", "PlayStation Portal"]],
    ["Microsoft", "console", ["Xbox One", "Xbox One S", "Xbox One X", "Xbox Series S", "Xbox Series X"]],
    ["Nintendo", "console", ["Switch", "Switch Lite", "Switch OLED", "Switch 2"]],
    ["Sony", "controller", ["DualShock 4", "DualSense", "DualSense Edge"]],
    ["Microsoft", "controller", ["Xbox Kablosuz Oyun Kumandası", "Xbox Elite Series 2"]],
    ["Nintendo", "controller", ["Switch Pro Controller", "Joy-Con (L/R)"]],
    ["Anker", "powerbank", ["PowerCore 10000", "PowerCore 20000", "Nano 10000", "MagGo 10000"]],
    ["Samsung", "smart_ring", ["Galaxy Ring"]],
  ];
}

function buildCatalogue() {
  const random = seededRandom(20240229);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const models = [];
  for (const [brand, category, names] of catalogueSource()) {
    for (const name of names) {
      const storages = STORAGE_BY_CATEGORY[category];
      const colorCount = ["phone", "tablet", "smartwatch", "earbuds", "laptop"].includes(category) ? Math.floor(random() * 5) : 0;
      const colorOptions = [];
      while (colorOptions.length < colorCount) {
        const color = pick(COLORS);
        if (!colorOptions.includes(color)) colorOptions.push(color);
      }
      const id = seededId("6d0de100", models.length + 1);
      models.push(Object.freeze({
        id, shopId: null, brand, name, category,
        storageOptions: Object.freeze(storages ? [...pick(storages)] : []),
        colorOptions: Object.freeze(colorOptions),
        fold: foldText(`${brand} ${name}`),
      }));
    }
  }
  return Object.freeze(models);
}

// The catalogue never changes, so it is built once and shared by every reset.
let catalogue = null;
let catalogueById = null;
export function catalogueModels() {
  if (!catalogue) {
    catalogue = buildCatalogue();
    catalogueById = new Map(catalogue.map((m) => [m.id, m]));
  }
  return catalogue;
}

/** A model by id: the catalogue's or the shop's own. */
export function findModel(state, shopId, modelId) {
  catalogueModels();
  const shared = catalogueById.get(modelId);
  if (shared) return shared;
  const own = state.models?.own.get(modelId);
  return own && (shopId === undefined || own.shopId === shopId) ? own : undefined;
}

/** The catalogue model whose brand and name read exactly so (for seeds and tests). */
export function catalogueModelNamed(brand, name) {
  return catalogueModels().find((m) => m.brand === brand && m.name === name);
}

function modelBody(body) {
  const brand = boundedText(body?.brand, "brand", 40);
  const name = boundedText(body?.name, "name", 80);
  if (!DEVICE_CATEGORIES.includes(body?.category)) throw apiError(400, "validation_failed", { field: "category" });
  return { brand, name, category: body.category };
}

function searchTerms(query, max) {
  const raw = query.get("q") ?? "";
  const text = raw.trim();
  if ([...text].length > max) throw apiError(400, "validation_failed", { field: "q" });
  return foldText(text).split(/\s+/).filter(Boolean);
}

const matches = (fold, terms) => terms.every((term) => fold.includes(term));

export function addOwnModel(state, shopId, { brand, name, category, id = randomUUID(), createdAt = new Date().toISOString() }) {
  const model = { id, shopId, brand, name, category, storageOptions: [], colorOptions: [], createdAt, fold: foldText(`${brand} ${name}`) };
  state.models.own.set(id, model);
  return model;
}

const searchAnswer = (m) => ({
  id: m.id, brand: m.brand, name: m.name, category: m.category,
  shopOnly: m.shopId !== null, storageOptions: [...m.storageOptions], colorOptions: [...m.colorOptions],
});

function usageCounts(state, shopId) {
  const counts = new Map();
  for (const item of state.items?.values?.() ?? []) {
    if (item.shopId === shopId && item.modelId) counts.set(item.modelId, (counts.get(item.modelId) ?? 0) + 1);
  }
  return counts;
}

const ownAnswer = (m, counts) => ({ id: m.id, brand: m.brand, name: m.name, category: m.category, shopOnly: true, storageOptions: [], colorOptions: [], usageCount: counts.get(m.id) ?? 0 });

const ownModelsOf = (state, shopId) =>
  [...state.models.own.values()].filter((m) => m.shopId === shopId)
    .sort((a, b) => a.brand.localeCompare(b.brand, "tr") || a.name.localeCompare(b.name, "tr"));

function requireOwnModel(state, shop, params) {
  const id = requireId(params.modelId);
  const model = state.models.own.get(id);
  if (!model || model.shopId !== shop.id) throw apiError(404, "not_found");
  return model;
}

export function modelsRoutes(router, state) {
  router.add("GET", "/v1/shops/:shopId/models", ({ user, params, query }) => {
    const { shop } = requireShop(state, params, user);
    const terms = searchTerms(query, 60);
    const category = query.get("category");
    if (category !== null && !DEVICE_CATEGORIES.includes(category)) throw apiError(400, "validation_failed", { field: "category" });
    const fits = (m) => (!category || m.category === category) && matches(m.fold, terms);
    const found = [...ownModelsOf(state, shop.id).filter(fits), ...catalogueModels().filter(fits)];
    const { page, next } = paginate(found, query, state.config.pageSize);
    return { body: { models: page.map(searchAnswer), next } };
  });

  router.add("GET", "/v1/shops/:shopId/models/own", ({ user, params, query }) => {
    const { shop } = requireShop(state, params, user);
    const terms = searchTerms(query, 60);
    const counts = usageCounts(state, shop.id);
    const found = ownModelsOf(state, shop.id).filter((m) => matches(m.fold, terms));
    const { page, next } = paginate(found, query, state.config.pageSize);
    return { body: { models: page.map((m) => ownAnswer(m, counts)), next } };
  });

  router.add("GET", "/v1/shops/:shopId/models/categories", ({ user, params }) => {
    const { shop } = requireShop(state, params, user);
    const used = new Set();
    for (const item of state.items?.values?.() ?? []) if (item.shopId === shop.id) used.add(item.category);
    return { body: { categories: DEVICE_CATEGORIES.filter((c) => used.has(c)) } };
  });

  router.add("POST", "/v1/shops/:shopId/models", ({ user, params, body }) => {
    const { shop } = requireShop(state, params, user);
    const model = addOwnModel(state, shop.id, modelBody(body));
    return { status: 201, body: { model: searchAnswer(model) } };
  });

  router.add("PATCH", "/v1/shops/:shopId/models/:modelId", ({ user, params, body }) => {
    const { shop } = requireShop(state, params, user);
    const model = requireOwnModel(state, shop, params);
    const next = modelBody(body);
    const counts = usageCounts(state, shop.id);
    if (next.category !== model.category && (counts.get(model.id) ?? 0) > 0) throw apiError(409, "model_in_use");
    Object.assign(model, next, { fold: foldText(`${next.brand} ${next.name}`) });
    return { body: { model: ownAnswer(model, counts) } };
  });

  router.add("DELETE", "/v1/shops/:shopId/models/:modelId", ({ user, params }) => {
    const { shop } = requireShop(state, params, user);
    const model = requireOwnModel(state, shop, params);
    if ((usageCounts(state, shop.id).get(model.id) ?? 0) > 0) throw apiError(409, "model_in_use");
    state.models.own.delete(model.id);
    return { body: {} };
  });
}

const OWN_MODELS = [
  ["Reeder", "S19 Max Pro S", "phone"], ["Reeder", "P13 Blue Max 2024", "phone"], ["Casper", "VIA X50", "phone"], ["Casper", "VIA A50", "phone"],
  ["General Mobile", "GM 25 Pro", "phone"], ["Hiking", "A45", "phone"], ["Hiking", "X13", "phone"], ["Vestel", "Venus V7", "phone"],
  ["Vestel", "Venus Z30", "phone"], ["Omix", "X600", "phone"], ["Omix", "X5", "phone"], ["Nothing", "Phone (2a) Plus", "phone"],
  ["Nothing", "Phone (3a)", "phone"], ["Nothing", "CMF Phone 1", "phone"], ["HTC", "U23 Pro", "phone"], ["Sony", "Xperia 1 VI", "phone"],
  ["Sony", "Xperia 10 V", "phone"], ["Asus", "ROG Phone 8", "phone"], ["Asus", "Zenfone 11 Ultra", "phone"], ["ZTE", "Blade V50", "phone"],
  ["Alcatel", "1B 2022", "phone"], ["Doro", "8100", "phone"], ["Reeder", "M10 Blue Max", "tablet"], ["Casper", "VIA S48", "tablet"],
  ["Hometech", "Alfa 10TM", "tablet"], ["Vestel", "V Tab 10", "tablet"], ["Huawei", "MateBook D16", "laptop"], ["MSI", "Modern 15", "laptop"],
  ["MSI", "Thin GF63", "laptop"], ["Hometech", "Alfa 420C", "laptop"], ["Amazfit", "GTR 4", "smartwatch"], ["Amazfit", "Bip 5", "smartwatch"],
  ["Garmin", "Forerunner 265", "smartwatch"], ["JBL", "Tune 520BT", "earbuds"], ["JBL", "Wave Beam", "earbuds"], ["Valve", "Steam Deck OLED", "console"],
  ["Logitech", "F310", "controller"], ["Xiaomi", "Mi Power Bank 3", "powerbank"], ["Apple", "Mac mini M4 Pro", "desktop"], ["Oura", "Ring 4", "smart_ring"],
];

/** The id of a shop's seeded own model, by its place in the seed (for tests). */
export const ownModelSeedId = (n) => seededId("6d0de200", n);
/** The seeded own model nobody uses: a smart ring. */
export const UNUSED_RING_MODEL_ID = ownModelSeedId(OWN_MODELS.length);

export function seedModels(state) {
  catalogueModels();
  state.models = { own: new Map() };
  const base = Date.parse("2025-01-06T09:00:00Z");
  OWN_MODELS.forEach(([brand, name, category], i) => {
    addOwnModel(state, seedIds.teknoShop, { brand, name, category, id: ownModelSeedId(i + 1), createdAt: new Date(base + i * 3_600_000).toISOString() });
  });
  addOwnModel(state, seedIds.maviShop, { brand: "Reeder", name: "P13 Blue Max Pro Lite 2023", category: "phone", id: ownModelSeedId(100), createdAt: new Date(base).toISOString() });
}
