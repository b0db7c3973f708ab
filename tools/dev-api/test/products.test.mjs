// Counted products: the list, the barcode lookup, creation with opening stock,
// adjustment, archiving and product purchases, and the quantity rules under them.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { applyStockChanges, findProduct, levelOf } from "../lib/productStock.mjs";
import { seedAccounts, seedIds } from "../lib/seedIds.mjs";
import { ean13, productSeed, productSeedBarcodes, seedProductVolume } from "../routes/products.mjs";
import { privateStandIn } from "./support.mjs";

const api = privateStandIn();
const shop = `/v1/shops/${seedIds.teknoShop}`;
const owner = () => api.tokenOf(seedAccounts.demo);
const list = (token, query, headers) => api.call("GET", `${shop}/products?${new URLSearchParams(query)}`, { token, headers });
const product = (id = productSeed.twoBranches) => api.state.products.get(id);

describe("product list", () => {
  it("searches name and barcode with Turkish folding, filters and counts units by branch", async () => {
    const token = await owner();
    const cases = [
      // [query, header branch, expected ids (in order) or check]
      [{ q: "SİLİKON KILIF İPHONE 13" }, null, [productSeed.twoBranches]],
      [{ q: "8690000000017" }, null, [productSeed.twoBranches]],
      [{ q: "kulaklık eski", archived: "1" }, null, [productSeed.archived]],
      [{ q: "kulaklık eski" }, null, []],
    ];
    for (const [query, , expected] of cases) {
      const answer = await list(token, { offset: "0", archived: "0", inStock: "0", ...query });
      assert.equal(answer.status, 200);
      assert.deepEqual(answer.body.products.map((p) => p.id), expected, JSON.stringify(query));
    }
    const unitsOf = async (query, headers) =>
      (await list(token, { q: "Silikon kılıf iPhone 13", archived: "0", inStock: "0", ...query }, headers)).body.products[0]?.units;
    assert.equal(await unitsOf({}), 23);
    assert.equal(await unitsOf({}, { "x-branch-id": seedIds.teknoKadikoy }), 5);
    assert.equal(await unitsOf({ branchId: seedIds.teknoMerkez }, { "x-branch-id": seedIds.teknoKadikoy }), 18);
    assert.equal(await unitsOf({ branchId: seedIds.teknoBornova, inStock: "1" }), undefined);
  });

  it("orders by every sort and offers the categories in use", async () => {
    const token = await owner();
    const rows = async (sort) => (await list(token, { q: "", archived: "0", inStock: "0", sort })).body;
    const low = await rows("lowStock");
    assert.ok(low.products.every((p, i, all) => i === 0 || all[i - 1].units <= p.units));
    const cheap = await rows("priceAsc");
    assert.ok(cheap.products.every((p, i, all) => i === 0 || all[i - 1].listPrice <= p.listPrice));
    const names = (await rows("nameDesc")).products.map((p) => p.name);
    assert.deepEqual(names, [...names].sort(new Intl.Collator("tr").compare).reverse());
    assert.ok(low.categories.includes("case") && low.categories.includes("charger"));
    assert.equal((await list(token, { q: "", sort: "cheapest" })).status, 400);
  });
});

describe("barcode lookup", () => {
  it("decodes the segment and answers 404 for a code no product has", async () => {
    const token = await owner();
    for (const key of ["slashBarcode", "percentBarcode", "archived"]) {
      const answer = await api.call("GET", `${shop}/products/by-barcode/${encodeURIComponent(productSeedBarcodes[key])}`, { token });
      assert.equal(answer.status, 200, key);
      assert.equal(answer.body.product.id, productSeed[key]);
    }
    const miss = await api.call("GET", `${shop}/products/by-barcode/1234567`, { token });
    assert.equal(miss.status, 404);
  });
});

describe("creating and changing products", () => {
  const body = (extra = {}) => ({
    name: "  Powerbank 10.000 mAh ",
    category: "powerbank",
    barcode: " 8699 0000 11 ",
    listPrice: 90_000,
    minPrice: null,
    opening: [
      { branchId: seedIds.teknoMerkez, quantity: 4, unitCost: 50_000 },
      { branchId: seedIds.teknoBornova, quantity: 6, unitCost: 50_000 },
    ],
    ...extra,
  });

  it("creates with opening stock once under a key, and refuses another body under it", async () => {
    const token = await owner();
    const headers = { "idempotency-key": "opening-key-0001" };
    const first = await api.call("POST", `${shop}/products`, { token, body: body(), headers });
    assert.equal(first.status, 201, JSON.stringify(first.body));
    assert.equal(first.body.product.name, "Powerbank 10.000 mAh");
    assert.equal(first.body.product.barcode, "8699000011");
    const again = await api.call("POST", `${shop}/products`, { token, body: body(), headers });
    assert.equal(again.body.product.id, first.body.product.id);
    const changed = await api.call("POST", `${shop}/products`, { token, body: body({ listPrice: 95_000 }), headers });
    assert.equal(changed.status, 422);
    assert.equal([...api.state.products.values()].filter((p) => p.name === "Powerbank 10.000 mAh").length, 1);

    const detail = (await api.call("GET", `${shop}/products/${first.body.product.id}`, { token })).body;
    assert.deepEqual(detail.levels.map((l) => [l.branch, l.qty]), [["Merkez", 4], ["Bornova", 6]]);
    assert.equal(detail.product.avgCost, 50_000);
    const movements = (await api.call("GET", `${shop}/products/${first.body.product.id}/movements?offset=0`, { token })).body.movements;
    assert.deepEqual(movements.map((m) => [m.kind, m.reason, m.qty]), [["adjustment", "opening", 6], ["adjustment", "opening", 4]]);
  });

  it("refuses what the rules forbid", async () => {
    const token = await owner();
    const cases = [
      [body({ barcode: productSeedBarcodes.twoBranches }), 409, "barcode_taken"],
      [body({ barcode: "x".repeat(65) }), 400, "validation_failed"],
      [body({ opening: [{ branchId: seedIds.teknoMerkez, quantity: 1, unitCost: 0 }, { branchId: seedIds.teknoMerkez, quantity: 2, unitCost: 0 }] }), 400, "validation_failed"],
      [body({ opening: [{ branchId: seedIds.teknoDepo, quantity: 1, unitCost: 0 }] }), 400, "validation_failed"],
      [body({ opening: [{ branchId: seedIds.teknoMerkez, quantity: 100_001, unitCost: 0 }] }), 400, "validation_failed"],
      [body({ name: "   " }), 400, "validation_failed"],
    ];
    for (const [given, status, code] of cases) {
      const answer = await api.call("POST", `${shop}/products`, { token, body: given });
      assert.equal(answer.status, status, JSON.stringify(given.opening ?? given.barcode ?? given.name));
      assert.equal(answer.body.error.code, code);
    }
    const zeroCost = await api.call("POST", `${shop}/products`, { token, body: body({ barcode: null, opening: [{ branchId: seedIds.teknoMerkez, quantity: 3, unitCost: 0 }] }) });
    assert.equal(zeroCost.status, 201);
    assert.equal(zeroCost.body.product.units, 3);
    const duplicate = await api.call("POST", `${shop}/products`, { token, body: body({ opening: [{ branchId: seedIds.teknoMerkez, quantity: 1, unitCost: 0 }, { branchId: seedIds.teknoMerkez, quantity: 2, unitCost: 0 }] }) });
    assert.equal(duplicate.body.error.details.message, "duplicate branch");
  });

  it("changes the given fields, keeps a product's own barcode and refuses another's", async () => {
    const token = await owner();
    const path = `${shop}/products/${productSeed.slashBarcode}`;
    const change = { name: "Kılıf", description: null, category: "case", barcode: productSeedBarcodes.slashBarcode, listPrice: 50_000, minPrice: null };
    assert.equal((await api.call("PATCH", path, { token, body: change })).status, 200);
    assert.equal(product(productSeed.slashBarcode).listPrice, 50_000);
    const taken = await api.call("PATCH", path, { token, body: { ...change, barcode: productSeedBarcodes.twoBranches } });
    assert.equal(taken.body.error.code, "barcode_taken");
  });
});

describe("stock adjustment", () => {
  const adjust = (token, body, headers) => api.call("POST", `${shop}/products/${productSeed.twoBranches}/adjust`, { token, body, headers });

  it("applies a count or a delta once per key and refuses going below zero", async () => {
    const token = await owner();
    const headers = { "idempotency-key": "adjust-key-00001" };
    const delta = { branchId: seedIds.teknoKadikoy, mode: "delta", value: -2, reason: "damaged", note: " kutu ezik " };
    assert.equal((await adjust(token, delta, headers)).status, 200);
    assert.equal((await adjust(token, delta, headers)).status, 200);
    assert.equal(levelOf(product(), seedIds.teknoKadikoy), 3);
    assert.equal((await adjust(token, { ...delta, value: -1 }, headers)).status, 422);

    assert.equal((await adjust(token, { branchId: seedIds.teknoKadikoy, mode: "count", value: 0, reason: "count" })).status, 200);
    assert.equal(levelOf(product(), seedIds.teknoKadikoy), 0);
    const below = await adjust(token, { ...delta, value: -1 });
    assert.equal(below.status, 409);
    assert.deepEqual(below.body.error.details, { productId: productSeed.twoBranches, available: 0 });
    // A branch without a level starts from 0.
    assert.equal((await adjust(token, { branchId: seedIds.teknoBornova, mode: "count", value: 7, reason: "count" })).status, 200);
    assert.equal(levelOf(product(), seedIds.teknoBornova), 7);
    const last = api.state.productMovements.get(productSeed.twoBranches).at(-1);
    assert.deepEqual([last.qty, last.kind, last.reason], [7, "adjustment", "count"]);
  });

  it("checks the body strictly and keeps staff out", async () => {
    const token = await owner();
    const base = { branchId: seedIds.teknoMerkez, mode: "delta", value: 1, reason: "count" };
    for (const bad of [{ value: 0 }, { value: 100_001 }, { value: 2.5 }, { value: "3" }, { mode: "count", value: -1 }, { reason: "opening" }, { note: "n".repeat(201) }, { branchId: seedIds.teknoDepo }, { branchId: undefined }]) {
      const answer = await adjust(token, { ...base, ...bad });
      assert.equal(answer.status, 400, JSON.stringify(bad));
    }
    const staff = await api.tokenOf(seedAccounts.staff);
    assert.equal((await adjust(staff, { ...base, branchId: seedIds.teknoKadikoy })).body.error.code, "forbidden");
  });
});

describe("archiving", () => {
  it("refuses a product with stock and archives one without", async () => {
    const token = await owner();
    const withStock = await api.call("POST", `${shop}/products/${productSeed.twoBranches}/archive`, { token });
    assert.equal(withStock.body.error.code, "product_has_stock");
    assert.equal((await api.call("POST", `${shop}/products/${productSeed.outOfStock}/archive`, { token })).status, 200);
    assert.ok(product(productSeed.outOfStock).archivedAt);
    assert.equal((await api.call("POST", `${shop}/products/${productSeed.outOfStock}/unarchive`, { token })).status, 200);
    assert.equal(product(productSeed.outOfStock).archivedAt, null);
  });
});

describe("product purchases", () => {
  const purchase = (extra = {}) => ({
    branchId: seedIds.teknoKadikoy,
    lines: [
      { productId: productSeed.twoBranches, quantity: 10, unitCost: 12_000 },
      { productId: productSeed.neverStocked, quantity: 2, unitCost: 5_000 },
    ],
    payments: [{ method: "cash", amount: 100_000 }],
    contactId: seedIds.contactPlain,
    ...extra,
  });

  it("brings the lines in at their costs and puts the unpaid rest on the seller", async () => {
    const token = await owner();
    const before = product();
    const [avg, units] = [before.avgCost, 23];
    const answer = await api.call("POST", `${shop}/purchases/products`, { token, body: purchase(), headers: { "idempotency-key": "purchase-key-001" } });
    assert.equal(answer.status, 201, JSON.stringify(answer.body));
    assert.equal(levelOf(product(), seedIds.teknoKadikoy), 15);
    assert.equal(product().avgCost, Math.round((avg * units + 12_000 * 10) / (units + 10)));
    assert.equal(product().lastCost, 12_000);
    assert.equal(product(productSeed.neverStocked).avgCost, 5_000);
    const deal = api.state.deals.get(answer.body.purchaseId);
    assert.deepEqual([deal.kind, deal.total, deal.paid, deal.lines[0].label], ["purchase", 130_000, 100_000, "Silikon kılıf iPhone 13"]);
    assert.equal(api.state.balances.get(seedIds.contactPlain), -30_000);
    const moved = api.state.productMovements.get(productSeed.twoBranches).at(-1);
    assert.deepEqual([moved.kind, moved.qty, moved.purchaseId], ["purchase", 10, answer.body.purchaseId]);
    // The same key again: replayed, nothing recorded twice.
    await api.call("POST", `${shop}/purchases/products`, { token, body: purchase(), headers: { "idempotency-key": "purchase-key-001" } });
    assert.equal(levelOf(product(), seedIds.teknoKadikoy), 15);
  });

  it("refuses what cannot be recorded", async () => {
    const token = await owner();
    const line = (productId, extra = {}) => ({ productId, quantity: 1, unitCost: 1_000, ...extra });
    const cases = [
      [purchase({ contactId: undefined }), 422, "credit_needs_contact"],
      [purchase({ lines: [line(productSeed.archived)], payments: [] }), 409, "product_archived"],
      [purchase({ lines: [line(productSeed.twoBranches), line(productSeed.twoBranches)] }), 400, "validation_failed"],
      [purchase({ lines: [line(productSeed.twoBranches, { unitCost: 0 })] }), 400, "validation_failed"],
      [purchase({ lines: [line(productSeed.twoBranches, { quantity: 100_001 })] }), 400, "validation_failed"],
      [purchase({ lines: [line(productSeed.twoBranches)], payments: [{ method: "cash", amount: 1_001 }] }), 400, "validation_failed"],
      [purchase({ branchId: seedIds.teknoDepo }), 400, "validation_failed"],
    ];
    for (const [body, status, code] of cases) {
      const answer = await api.call("POST", `${shop}/purchases/products`, { token, body });
      assert.equal(answer.status, status, JSON.stringify(body));
      assert.equal(answer.body.error.code, code);
    }
    assert.equal(levelOf(product(), seedIds.teknoKadikoy), 5);
  });
});

describe("quantity changes", () => {
  it("applies all changes of a call or none", () => {
    const state = api.state;
    const shopId = seedIds.teknoShop;
    assert.throws(
      () =>
        applyStockChanges(state, [
          { shopId, productId: productSeed.twoBranches, branchId: seedIds.teknoKadikoy, qty: -3, kind: "sale", saleId: "s" },
          { shopId, productId: productSeed.twoBranches, branchId: seedIds.teknoKadikoy, qty: -3, kind: "sale", saleId: "s" },
        ]),
      (error) => error.code === "insufficient_stock" && error.details.available === 5,
    );
    assert.equal(levelOf(findProduct(state, shopId, productSeed.twoBranches), seedIds.teknoKadikoy), 5);
  });

  it("builds the volume seed the same way each time, with valid barcodes", () => {
    const scratch = () => ({ products: new Map(), productMovements: new Map() });
    const one = seedProductVolume(scratch(), { count: 1500, seed: 7 });
    const two = seedProductVolume(scratch(), { count: 1500, seed: 7 });
    assert.deepEqual(one.map((p) => [p.id, p.barcode, p.levels]), two.map((p) => [p.id, p.barcode, p.levels]));
    assert.ok(one.every((p) => /^\d{13}$/.test(p.barcode) && ean13(p.barcode.slice(0, 12)) === p.barcode));
    const units = (p) => Object.values(p.levels).reduce((a, b) => a + b, 0);
    assert.equal(one.filter((p) => p.archivedAt).length, 150);
    assert.equal(one.filter((p) => !p.archivedAt && units(p) === 0).length, 150);
  });
});
