// Device models, the device store and the sale and purchase voids as the page's
// screens rely on them.
import assert from "node:assert/strict";
import { beforeEach, describe, it } from "node:test";
import { seedAccounts, seedIds } from "../lib/state.mjs";
import { UNUSED_RING_MODEL_ID, ownModelSeedId } from "../routes/models.mjs";
import { dealSeed, deviceSeed, imeiFrom } from "../routes/stock.mjs";
import { privateStandIn } from "./support.mjs";

const api = privateStandIn();
let token;
const shop = `/v1/shops/${seedIds.teknoShop}`;

beforeEach(async () => {
  token = await api.tokenOf(seedAccounts.demo);
});

const call = (method, path, { as = token, ...rest } = {}) => api.call(method, path, { token: as, ...rest });

const config = (values) => fetch(`${api.url}/__test/config`, { method: "POST", body: JSON.stringify(values) });

async function allStock(query) {
  const rows = [];
  let offset = 0;
  while (offset !== null) {
    const { body } = await call("GET", `${shop}/stock?${query}&offset=${offset}`);
    rows.push(...body.items);
    offset = body.next;
  }
  return rows;
}

describe("models", () => {
  it("searches the catalogue and own models alike, İ and ı read as i", async () => {
    for (const q of ["İPHONE 13", "ıphone 13", "iphone 13"]) {
      const { body } = await call("GET", `${shop}/models?q=${encodeURIComponent(q)}&offset=0`);
      assert.ok(body.models.some((m) => m.brand === "Apple" && m.name === "iPhone 13" && !m.shopOnly), q);
    }
    const own = await call("GET", `${shop}/models?q=reeder%20s19&offset=0`);
    assert.deepEqual(own.body.models.map((m) => [m.name, m.shopOnly]), [["S19 Max Pro S", true]]);
  });

  it("counts usage from the devices and refuses changes of a used model's type", async () => {
    const { body } = await call("GET", `${shop}/models/own?q=&offset=0`);
    const first = body.models.find((m) => m.id === ownModelSeedId(1));
    const ring = body.models.find((m) => m.id === UNUSED_RING_MODEL_ID);
    assert.equal(first.usageCount, 2);
    assert.deepEqual([ring.usageCount, ring.category], [0, "smart_ring"]);

    const typeChange = await call("PATCH", `${shop}/models/${first.id}`, { body: { brand: first.brand, name: first.name, category: "tablet" } });
    assert.deepEqual([typeChange.status, typeChange.body.error.code], [409, "model_in_use"]);
    const removal = await call("DELETE", `${shop}/models/${first.id}`);
    assert.deepEqual([removal.status, removal.body.error.code], [409, "model_in_use"]);
    assert.equal((await call("DELETE", `${shop}/models/${ring.id}`)).status, 200);
    const catalogueEdit = await call("PATCH", `${shop}/models/6d0de100-0000-4000-8000-000000000001`, { body: { brand: "X", name: "Y", category: "phone" } });
    assert.equal(catalogueEdit.status, 404);
  });

  it("adds a model with the body's rules and names devices after it at read time", async () => {
    for (const body of [{ brand: "  ", name: "A", category: "phone" }, { brand: "A", name: "x".repeat(81), category: "phone" }, { brand: "A", name: "B", category: "toaster" }]) {
      assert.equal((await call("POST", `${shop}/models`, { body })).status, 400);
    }
    const added = await call("POST", `${shop}/models`, { body: { brand: " Acme ", name: " One ", category: "phone" } });
    assert.equal(added.status, 201);
    assert.deepEqual(added.body.model, { id: added.body.model.id, brand: "Acme", name: "One", category: "phone", shopOnly: true, storageOptions: [], colorOptions: [] });

    const user = (await call("GET", `${shop}/stock?filter=all&offset=0&q=${encodeURIComponent("Reeder S19")}`)).body.items[0];
    await call("PATCH", `${shop}/models/${ownModelSeedId(1)}`, { body: { brand: "Reeder", name: "S19 Max Pro S Yeni", category: "phone" } });
    const renamed = await call("GET", `${shop}/items/${user.id}`);
    assert.match(renamed.body.item.device, /^Reeder S19 Max Pro S Yeni/);
  });
});

describe("stock", () => {
  it("lists per filter over the seeded volume", async () => {
    const all = await allStock("filter=all");
    assert.ok(all.length > 700, String(all.length));
    const stock = await allStock("filter=stock");
    assert.ok(stock.every((i) => i.ownership === "stock"));
    const faulty = await allStock("filter=faulty");
    assert.ok(faulty.length > 0 && faulty.every((i) => i.condition === "faulty" && i.ownership === "stock"));
    const sold = await allStock("filter=sold");
    assert.ok(sold.length > 0 && sold.every((i) => i.ownership === "sold"));
    assert.ok(all.some((i) => i.ownership === "customer"));
  });

  it("lists SIM windows running out fewest first without an order", async () => {
    const rows = await allStock("filter=sim");
    assert.ok(rows.length > 2);
    assert.ok(rows.every((i) => i.origin === "abroad" && i.sim && (i.sim.unknown || i.sim.daysLeft <= 30)));
    const days = rows.map((i) => i.sim.daysLeft);
    assert.deepEqual(days, [...days].sort((a, b) => a - b));
    assert.ok(rows.some((i) => i.id === deviceSeed.abroadSim100));
  });

  it("orders by price with unknown prices last", async () => {
    for (const sort of ["priceAsc", "priceDesc"]) {
      const rows = await allStock(`filter=stock&sort=${sort}`);
      const prices = rows.map((i) => i.listPrice);
      const firstNull = prices.indexOf(null);
      assert.ok(firstNull > 0, "some prices are unknown");
      assert.ok(prices.slice(firstNull).every((p) => p === null));
      const known = prices.slice(0, firstNull);
      assert.deepEqual(known, [...known].sort((a, b) => (sort === "priceAsc" ? a - b : b - a)));
    }
  });

  it("searches names, identifiers and notes and keeps to the header's branch", async () => {
    const imei = imeiFrom(900_006);
    const found = await call("GET", `${shop}/stock?q=${imei}&filter=all&offset=0`);
    assert.deepEqual(found.body.items.map((i) => i.id), [deviceSeed.sold]);
    const kadikoy = await allStock(`filter=all&branchId=${seedIds.teknoKadikoy}`);
    assert.ok(kadikoy.length > 0 && kadikoy.every((i) => i.branchId === seedIds.teknoKadikoy));
    const header = await call("GET", `${shop}/stock?filter=all&offset=0`, { headers: { "x-branch-id": seedIds.teknoBornova } });
    assert.ok(header.body.items.every((i) => i.branchId === seedIds.teknoBornova));
    const noted = await call("GET", `${shop}/stock?q=${encodeURIComponent("kutulu")}&filter=all&offset=0`);
    assert.ok(noted.body.items.some((i) => i.id === deviceSeed.abroadRegistered));
  });

  it("reads SIM and registration state against the configured day", async () => {
    await config({ today: "2027-02-28" });
    let detail = (await call("GET", `${shop}/items/${deviceSeed.abroadRegistered}`)).body.item;
    assert.deepEqual(detail.simLock, { until: "2027-03-01" });
    assert.deepEqual(detail.sim, { daysLeft: 120, unknown: false });
    await config({ today: "2027-03-01" });
    detail = (await call("GET", `${shop}/items/${deviceSeed.abroadRegistered}`)).body.item;
    assert.equal(detail.simLock, null);
    const sim100 = (await call("GET", `${shop}/items/${deviceSeed.abroadSim100}`)).body.item;
    assert.deepEqual([sim100.identifiers[0].simSince, sim100.sim], ["2026-11-21", { daysLeft: 20, unknown: false }]);
    assert.deepEqual((await call("GET", `${shop}/items/${deviceSeed.abroadSim125}`)).body.item.sim, { daysLeft: -5, unknown: false });
    assert.equal((await call("GET", `${shop}/items/${deviceSeed.abroadUnknown}`)).body.item.sim.unknown, true);
  });

  it("looks a device up by identifier, blanks and case aside", async () => {
    const byImei = await call("GET", `${shop}/items/lookup?identifier=${imeiFrom(900_006)}`);
    assert.equal(byImei.body.item.id, deviceSeed.sold);
    const bySerial = await call("GET", `${shop}/items/lookup?identifier=${encodeURIComponent("c02fk1 abq6l4")}`);
    assert.equal(bySerial.body.item.id, deviceSeed.laptop);
    assert.deepEqual((await call("GET", `${shop}/items/lookup?identifier=ZZZ999`)).body, { item: null, repairs: [] });
    assert.equal((await call("GET", `${shop}/items/lookup?identifier=ab`)).status, 400);
  });

  it("edits prices, condition and note and answers the detail", async () => {
    const changed = await call("PATCH", `${shop}/items/${deviceSeed.costly}`, { body: { listPrice: 1250, minPrice: null, condition: "faulty", note: "  Kasa çizik " } });
    assert.equal(changed.status, 200);
    assert.deepEqual([changed.body.item.listPrice, changed.body.item.minPrice, changed.body.item.condition, changed.body.item.note], [1250, null, "faulty", "Kasa çizik"]);
    assert.ok(Array.isArray(changed.body.purchases));
    for (const body of [{ listPrice: -1 }, { listPrice: 1.5 }, { condition: "bad" }, { note: "x".repeat(501) }]) {
      assert.equal((await call("PATCH", `${shop}/items/${deviceSeed.costly}`, { body })).status, 400, JSON.stringify(body));
    }
  });
});

describe("voids", () => {
  it("voids the sale, then the purchase, and refuses a second void", async () => {
    const purchaseFirst = await call("POST", `${shop}/purchases/${dealSeed.soldPurchase}/void`, { body: { reason: "x" } });
    assert.deepEqual([purchaseFirst.status, purchaseFirst.body.error.code], [409, "item_sold"]);
    assert.equal((await call("POST", `${shop}/sales/${dealSeed.soldSale}/void`, { body: { reason: "  " } })).status, 400);
    assert.equal((await call("POST", `${shop}/sales/${dealSeed.soldSale}/void`, { body: { reason: "Müşteri iade etti" } })).status, 200);
    let detail = (await call("GET", `${shop}/items/${deviceSeed.sold}`)).body;
    assert.equal(detail.item.ownership, "stock");
    assert.deepEqual([detail.sales[0].voidedAt !== null, detail.sales[0].voidReason], [true, "Müşteri iade etti"]);
    const again = await call("POST", `${shop}/sales/${dealSeed.soldSale}/void`, { body: { reason: "tekrar" } });
    assert.deepEqual([again.status, again.body.error.code], [409, "already_voided"]);
    assert.equal((await call("POST", `${shop}/purchases/${dealSeed.soldPurchase}/void`, { body: { reason: "Sahte" } })).status, 200);
    detail = (await call("GET", `${shop}/items/${deviceSeed.sold}`)).body;
    assert.equal(detail.item.ownership, "customer");
  });

  it("refuses voiding an earlier purchase once the device was sold and bought again", async () => {
    const early = await call("POST", `${shop}/purchases/${dealSeed.boughtTwiceFirst}/void`, { body: { reason: "x" } });
    assert.deepEqual([early.status, early.body.error.code], [409, "item_moved"]);
    const sale = await call("POST", `${shop}/sales/${dealSeed.boughtTwiceSale}/void`, { body: { reason: "x" } });
    assert.deepEqual([sale.status, sale.body.error.code], [409, "item_moved"]);
  });

  it("answers a seller's national ID without caching, per purchase", async () => {
    const first = await call("GET", `${shop}/purchases/${dealSeed.boughtTwiceFirst}/national-id`);
    const second = await call("GET", `${shop}/purchases/${dealSeed.boughtTwiceSecond}/national-id`);
    assert.deepEqual([first.body.nationalId, second.body.nationalId], ["12345678950", "98765432106"]);
    assert.equal(first.headers.get("cache-control"), "no-store");
    const detail = (await call("GET", `${shop}/items/${deviceSeed.boughtTwice}`)).body;
    assert.deepEqual(detail.purchases.map((p) => [p.id, p.hasNationalId]), [[dealSeed.boughtTwiceSecond, true], [dealSeed.boughtTwiceFirst, true]]);
    assert.ok(!JSON.stringify(detail).includes("12345678950"));
  });
});
