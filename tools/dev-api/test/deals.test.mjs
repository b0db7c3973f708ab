// Sales, the deals list and voids as the trade screens rely on them: what a sale
// moves (devices, product units, accounts), every refusal leaving nothing behind,
// voids taking everything back, and retries that never record twice.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../lib/state.mjs";
import { productSeed } from "../routes/products.mjs";
import { deviceSeed, imeiFrom } from "../routes/stock.mjs";
import { privateStandIn } from "./support.mjs";

const api = privateStandIn();
const shop = `/v1/shops/${seedIds.teknoShop}`;
const merkez = seedIds.teknoMerkez;
const kadikoy = seedIds.teknoKadikoy;

async function call(method, path, { body, headers, account = seedAccounts.demo } = {}) {
  return api.call(method, path, { token: await api.tokenOf(account), body, headers });
}

const level = async (productId, branchId) => {
  const { body } = await call("GET", `${shop}/products/${productId}`);
  return body.levels.find((l) => l.branchId === branchId)?.qty ?? 0;
};
const itemOf = async (itemId) => (await call("GET", `${shop}/items/${itemId}`)).body.item;
const balanceOf = async (contactId) => (await call("GET", `${shop}/contacts/${contactId}`)).body.contact.balance;
const dealCount = async (kind) => {
  let count = 0;
  let offset = 0;
  while (offset !== null) {
    const { body } = await call("GET", `${shop}/deals?kind=${kind}&offset=${offset}`);
    count += body.deals.length;
    offset = body.next;
  }
  return count;
};

describe("recording a sale", () => {
  it("sells a device and product units from one branch, the unpaid rest on the buyer's account", async () => {
    const before = { units: await level(productSeed.twoBranches, merkez), balance: await balanceOf(seedIds.contactPlain) };
    const sale = await call("POST", `${shop}/sales`, {
      body: {
        branchId: merkez,
        contactId: seedIds.contactPlain,
        lines: [
          { itemId: deviceSeed.abroadSim100, price: 2_000_000, warrantyDays: 90 },
          { productId: productSeed.twoBranches, quantity: 3, price: 15_000 },
        ],
        payments: [{ method: "cash", amount: 1_000_000 }, { method: "card", amount: 500_000 }],
      },
    });
    assert.equal(sale.status, 201);
    const saleId = sale.body.saleId;

    assert.equal(await level(productSeed.twoBranches, merkez), before.units - 3);
    assert.equal((await itemOf(deviceSeed.abroadSim100)).ownership, "sold");
    assert.equal(await balanceOf(seedIds.contactPlain), before.balance + 2_045_000 - 1_500_000);
    const movements = (await call("GET", `${shop}/products/${productSeed.twoBranches}/movements?offset=0`)).body.movements;
    assert.deepEqual([movements[0].kind, movements[0].qty, movements[0].saleId], ["sale", -3, saleId]);

    const read = await call("GET", `${shop}/sales/${saleId}`);
    assert.equal(read.status, 200);
    assert.deepEqual(
      { total: read.body.deal.total, paid: read.body.deal.paid, contact: read.body.deal.contact?.id, branch: read.body.deal.branch, createdBy: read.body.deal.createdBy },
      { total: 2_045_000, paid: 1_500_000, contact: seedIds.contactPlain, branch: "Merkez", createdBy: "Ayşe Demir" },
    );
    // 150 TL is below the product's 200 TL minimum.
    assert.deepEqual(read.body.lines.map((l) => [l.itemId, l.productId, l.quantity, l.price, l.belowMin]), [
      [deviceSeed.abroadSim100, null, 1, 2_000_000, false],
      [null, productSeed.twoBranches, 3, 15_000, true],
    ]);
    const history = (await call("GET", `${shop}/items/${deviceSeed.abroadSim100}`)).body.sales;
    assert.deepEqual([history[0].id, history[0].warrantyDays, history[0].otherLines], [saleId, 90, 1]);
  });

  it("takes the one-device shorthand and the device's branch when the body names none", async () => {
    const sale = await call("POST", `${shop}/sales`, { body: { itemId: deviceSeed.costly, price: 900_000, warrantyDays: 30, payments: [{ method: "card", amount: 900_000 }] } });
    assert.equal(sale.status, 201);
    const read = await call("GET", `${shop}/sales/${sale.body.saleId}`);
    assert.deepEqual([read.body.deal.branch, read.body.deal.paid, read.body.deal.contact, read.body.lines[0].belowMin], ["Kadıköy", 900_000, null, false]);
    assert.equal((await itemOf(deviceSeed.costly)).ownership, "sold");
  });

  it("refuses what cannot be sold, and a refusal writes nothing", async () => {
    const kadikoyUnits = await level(productSeed.twoBranches, kadikoy);
    const line = (fields) => ({ productId: productSeed.twoBranches, quantity: 1, price: 25_000, ...fields });
    const cases = [
      ["more units than the branch holds", { branchId: kadikoy, contactId: seedIds.contactPlain, lines: [line({ quantity: kadikoyUnits + 1 })] }, 409, "insufficient_stock", { productId: productSeed.twoBranches, available: kadikoyUnits }],
      ["an archived product", { branchId: merkez, contactId: seedIds.contactPlain, lines: [line({ productId: productSeed.archived })] }, 409, "product_archived"],
      ["a device sold already", { branchId: merkez, contactId: seedIds.contactPlain, lines: [{ itemId: deviceSeed.sold, price: 100_000 }] }, 409, "item_not_in_stock"],
      ["a device of another branch", { branchId: merkez, contactId: seedIds.contactPlain, lines: [{ itemId: deviceSeed.costly, price: 100_000 }] }, 409, "item_not_in_stock"],
      ["credit without a buyer", { branchId: merkez, lines: [line()], payments: [{ method: "cash", amount: 10_000 }] }, 422, "credit_needs_contact"],
      ["payments above the total", { branchId: merkez, contactId: seedIds.contactPlain, lines: [line()], payments: [{ method: "cash", amount: 25_001 }] }, 400, "validation_failed"],
      ["four payments", { branchId: merkez, lines: [line({ price: 40_000 })], payments: ["cash", "card", "transfer", "cash"].map((method) => ({ method, amount: 10_000 })) }, 400, "validation_failed"],
      ["a product named twice", { branchId: merkez, lines: [line(), line()] }, 400, "validation_failed"],
      ["a product without a branch", { lines: [line()] }, 400, "validation_failed"],
      ["a price of 0", { branchId: merkez, lines: [line({ price: 0 })] }, 400, "validation_failed"],
      ["a warranty above 730 days", { branchId: merkez, lines: [{ itemId: deviceSeed.abroadSim100, price: 100_000, warrantyDays: 731 }] }, 400, "validation_failed"],
      ["no lines", { branchId: merkez, lines: [] }, 400, "validation_failed"],
      ["a locked branch", { branchId: seedIds.teknoDepo, lines: [line()] }, 400, "validation_failed"],
    ];
    const sales = await dealCount("sale");
    for (const [name, body, status, code, details] of cases) {
      const answer = await call("POST", `${shop}/sales`, { body: { payments: [], ...body } });
      assert.equal(answer.status, status, name);
      assert.equal(answer.body.error.code, code, name);
      if (details) assert.deepEqual(answer.body.error.details, details, name);
    }
    assert.equal(await dealCount("sale"), sales);
    assert.equal(await level(productSeed.twoBranches, kadikoy), kadikoyUnits);
    assert.equal((await itemOf(deviceSeed.abroadSim100)).ownership, "stock");
  });
});

describe("the deals list", () => {
  it("lists by kind and order, finds by party, label and IMEI, and the branch header narrows", async () => {
    const sale = (await call("POST", `${shop}/sales`, {
      body: { branchId: merkez, contactId: seedIds.contactWithId, lines: [{ itemId: deviceSeed.abroadUnknown, price: 3_333_300 }], payments: [] },
    })).body.saleId;
    const first = await call("GET", `${shop}/deals?kind=sale&offset=0`);
    assert.equal(first.body.deals[0].id, sale);
    assert.ok(first.body.deals.every((d) => d.kind === "sale"));
    const contactName = (await call("GET", `${shop}/contacts/${seedIds.contactWithId}`)).body.contact.name;
    assert.deepEqual({ ...first.body.deals[0], createdAt: undefined }, {
      id: sale, kind: "sale", device: first.body.deals[0].device, price: 3_333_300, who: contactName, createdAt: undefined, branch: "Merkez", voidedAt: null,
    });

    const imei = imeiFrom(900_005);
    for (const q of [imei, contactName.toLocaleUpperCase("tr"), first.body.deals[0].device.split(" · ")[0]]) {
      const found = await call("GET", `${shop}/deals?kind=sale&offset=0&q=${encodeURIComponent(q)}`);
      assert.ok(found.body.deals.some((d) => d.id === sale), q);
    }
    const byAmount = (await call("GET", `${shop}/deals?kind=sale&sort=amountDesc&offset=0`)).body.deals.map((d) => d.price);
    assert.deepEqual(byAmount, [...byAmount].sort((a, b) => b - a));
    const oldest = (await call("GET", `${shop}/deals?kind=purchase&sort=oldest&offset=0`)).body.deals.map((d) => d.createdAt);
    assert.deepEqual(oldest, [...oldest].sort());

    const narrowed = await call("GET", `${shop}/deals?kind=sale&offset=0&q=${imei}`, { headers: { "x-branch-id": kadikoy } });
    assert.deepEqual(narrowed.body.deals, []);
    const staff = await call("GET", `${shop}/deals?kind=sale&offset=0`, { account: seedAccounts.staff });
    assert.ok(staff.body.deals.every((d) => d.branch === "Kadıköy"));
    for (const query of ["kind=sales&offset=0", "offset=0", "kind=sale&sort=cheapest&offset=0", `kind=sale&offset=0&q=${"a".repeat(81)}`]) {
      assert.equal((await call("GET", `${shop}/deals?${query}`)).status, 400, query);
    }
  });
});

describe("voids", () => {
  it("takes back a product purchase only while its units are still in stock, naming how many are left", async () => {
    const bought = await call("POST", `${shop}/purchases/products`, {
      body: { branchId: kadikoy, lines: [{ productId: productSeed.neverStocked, quantity: 10, unitCost: 5_000 }], payments: [{ method: "cash", amount: 50_000 }] },
    });
    assert.equal(bought.status, 201);
    const sold = await call("POST", `${shop}/sales`, {
      body: { branchId: kadikoy, lines: [{ productId: productSeed.neverStocked, quantity: 7, price: 9_000 }], payments: [{ method: "cash", amount: 63_000 }] },
    });
    assert.equal(sold.status, 201);
    const refused = await call("POST", `${shop}/purchases/${bought.body.purchaseId}/void`, { body: { reason: "Yanlış girildi" } });
    assert.equal(refused.status, 409);
    assert.deepEqual(refused.body.error, { code: "insufficient_stock", details: { productId: productSeed.neverStocked, available: 3 } });
    assert.equal(await level(productSeed.neverStocked, kadikoy), 3);

    // Once the sale is voided the units are back and the purchase can go.
    assert.equal((await call("POST", `${shop}/sales/${sold.body.saleId}/void`, { body: { reason: "İade" } })).status, 200);
    assert.equal(await level(productSeed.neverStocked, kadikoy), 10);
    assert.equal((await call("POST", `${shop}/purchases/${bought.body.purchaseId}/void`, { body: { reason: "Yanlış girildi" } })).status, 200);
    assert.equal(await level(productSeed.neverStocked, kadikoy), 0);
    const movements = (await call("GET", `${shop}/products/${productSeed.neverStocked}/movements?offset=0`)).body.movements;
    assert.deepEqual(movements.slice(0, 2).map((m) => [m.kind, m.qty, m.purchaseId ?? m.saleId]), [
      ["void", -10, bought.body.purchaseId],
      ["void", 7, sold.body.saleId],
    ]);
    const again = await call("POST", `${shop}/purchases/${bought.body.purchaseId}/void`, { body: { reason: "x" } });
    assert.equal(again.body.error.code, "already_voided");
    const read = await call("GET", `${shop}/purchases/${bought.body.purchaseId}`);
    assert.deepEqual([read.body.deal.voidReason, read.body.lines[0].quantity], ["Yanlış girildi", 10]);
  });

  it("gives a voided sale's device, units and account lines back", async () => {
    const balance = await balanceOf(seedIds.contactPlain);
    const units = await level(productSeed.threeBranches, merkez);
    const { saleId } = (await call("POST", `${shop}/sales`, {
      body: {
        branchId: merkez,
        contactId: seedIds.contactPlain,
        lines: [{ itemId: deviceSeed.abroadSim125, price: 1_000_000 }, { productId: productSeed.threeBranches, quantity: 2, price: 40_000 }],
        payments: [{ method: "card", amount: 300_000 }],
      },
    })).body;
    assert.equal(await balanceOf(seedIds.contactPlain), balance + 780_000);
    assert.equal((await call("POST", `${shop}/sales/${saleId}/void`, { body: { reason: "Müşteri vazgeçti" } })).status, 200);
    assert.equal(await balanceOf(seedIds.contactPlain), balance);
    assert.equal(await level(productSeed.threeBranches, merkez), units);
    assert.equal((await itemOf(deviceSeed.abroadSim125)).ownership, "stock");
    const row = (await call("GET", `${shop}/deals?kind=sale&offset=0`)).body.deals.find((d) => d.id === saleId);
    assert.ok(row.voidedAt);
  });
});

describe("retries", () => {
  const body = (quantity) => ({
    branchId: merkez,
    lines: [{ productId: productSeed.threeBranches, quantity, price: 40_000 }],
    payments: [{ method: "cash", amount: 40_000 * quantity }],
  });
  const fault = (rule) => fetch(`${api.url}/__test/faults`, { method: "POST", body: JSON.stringify({ method: "POST", path: "/v1/shops/:shopId/sales", ...rule }) });

  it("holds one sale when the answer was lost, and refuses another body under the same key", async () => {
    const units = await level(productSeed.threeBranches, merkez);
    const sales = await dealCount("sale");
    const key = { "Idempotency-Key": "sale-retry-0001" };
    await fault({ after: "500" });
    assert.equal((await call("POST", `${shop}/sales`, { body: body(2), headers: key })).status, 500);
    const retried = await call("POST", `${shop}/sales`, { body: body(2), headers: key });
    assert.equal(retried.status, 201);
    assert.equal(retried.headers.get("idempotent-replayed"), "true");
    const changed = await call("POST", `${shop}/sales`, { body: body(1), headers: key });
    assert.deepEqual([changed.status, changed.body.error.code], [422, "validation_failed"]);
    assert.equal(await dealCount("sale"), sales + 1);
    assert.equal(await level(productSeed.threeBranches, merkez), units - 2);
  });

  it("accepts a changed body under the key when the first attempt applied nothing", async () => {
    const sales = await dealCount("sale");
    const key = { "Idempotency-Key": "sale-retry-0002" };
    await fault({ respond: { status: 503, code: "internal" } });
    assert.equal((await call("POST", `${shop}/sales`, { body: body(2), headers: key })).status, 503);
    assert.equal((await call("POST", `${shop}/sales`, { body: body(1), headers: key })).status, 201);
    assert.equal(await dealCount("sale"), sales + 1);
  });

  it("voids once under one key", async () => {
    const { saleId } = (await call("POST", `${shop}/sales`, { body: body(1) })).body;
    const key = { "Idempotency-Key": "void-retry-0001" };
    await fetch(`${api.url}/__test/faults`, { method: "POST", body: JSON.stringify({ method: "POST", path: `/v1/shops/:shopId/sales/:saleId/void`, after: "500" }) });
    assert.equal((await call("POST", `${shop}/sales/${saleId}/void`, { body: { reason: "a" }, headers: key })).status, 500);
    assert.equal((await call("POST", `${shop}/sales/${saleId}/void`, { body: { reason: "a" }, headers: key })).status, 200);
  });
});

describe("the volume seed", () => {
  const seed = (counts) => fetch(`${api.url}/__test/seed`, { method: "POST", body: JSON.stringify(counts) }).then((r) => r.json());

  it("makes the same history for the same counts and seed", async () => {
    const counts = { products: 200, sales: 400, purchases: 150, seed: 7 };
    const made = await seed(counts);
    assert.equal(made.products, 200);
    assert.equal(made.purchases, 150);
    assert.ok(made.sales > 350, `sales ${made.sales}`);
    const page = async () => (await call("GET", `${shop}/deals?kind=sale&sort=amountDesc&offset=0`)).body.deals.map((d) => [d.id, d.price, d.device, d.who]);
    const first = await page();
    await seed(counts);
    assert.deepEqual(await page(), first);
    // Every level stays at 0 or above after the history.
    const products = await call("GET", `${shop}/products?q=&offset=0&archived=0&inStock=0&sort=lowStock`);
    assert.ok(products.body.products.every((p) => p.units >= 0));
    assert.equal((await fetch(`${api.url}/__test/seed`, { method: "POST", body: JSON.stringify({ sales: -1 }) })).status, 400);
  });
});
