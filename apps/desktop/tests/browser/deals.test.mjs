// The deals screen in Chromium against the stand-in: the two lists with their
// search and order, voided rows, a deal's detail, and voids with the shortage
// sentence computed from the stand-in's real stock.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { productSeed } from "../../../../tools/dev-api/routes/products.mjs";
import { imeiFrom } from "../../../../tools/dev-api/routes/stock.mjs";
import { browserSuite, callApi, freshSignIn, screenshots, standInCalls, tokenOf, until } from "./support.mjs";

const shopPath = `/v1/shops/${seedIds.teknoShop}`;
let site;
let page;
browserSuite({ ready: (suite) => ({ site, page } = suite) });

const list = () => page.locator(".dl-list");
const pane = () => page.locator(".dl-detail");
const dealCalls = async () =>
  (await standInCalls("GET", `${shopPath}/deals`)).map((r) => Object.fromEntries(new URLSearchParams(r.query)));

describe("deals", () => {
  it("lists sales and purchases, strikes voided rows, and starts each tab afresh", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo, "/deals");
    await page.getByRole("heading", { name: "Alış / satış geçmişi" }).waitFor();
    assert.equal(await page.getByRole("tab", { name: "Satışlar" }).getAttribute("aria-selected"), "true");
    await page.getByText("Soldan bir işlem seçin.").waitFor();
    for (const name of ["Cihaz al", "Ürün al", "+ Yeni satış"]) await page.getByRole("button", { name }).waitFor();

    // A voided sale of the seed: dimmed to the faint ink (not faded, which falls below
    // legible contrast) with its headline and price struck through.
    const voided = list()
      .locator(".dl-row", { has: page.getByText("İptal edildi") })
      .first();
    await voided.waitFor();
    const style = await voided.evaluate((row) => {
      const faint = document.createElement("span");
      faint.style.color = "var(--ink2)";
      row.append(faint);
      const ink2 = getComputedStyle(faint).color;
      faint.remove();
      const name = getComputedStyle(row.querySelector(".dl-row-name"));
      return {
        opacity: getComputedStyle(row).opacity,
        name: name.textDecorationLine,
        price: getComputedStyle(row.querySelector(".dl-row-price")).textDecorationLine,
        faint: name.color === ink2,
      };
    });
    assert.deepEqual(style, { opacity: "1", name: "line-through", price: "line-through", faint: true });
    const live = list().locator(".dl-row:not(.dl-row-voided)").first();
    assert.equal(
      await live.evaluate((row) => getComputedStyle(row.querySelector(".dl-row-name")).textDecorationLine),
      "none",
    );
    // Three open branches: rows carry their branch chip.
    await live.locator('.ui-fact[title^="Şube"]').waitFor();

    // A scanned label reduced to its IMEI on Enter, searched alone.
    const imei = imeiFrom(900_006);
    const search = page.getByRole("searchbox", { name: "Müşteri, cihaz, ürün veya IMEI ara" });
    await search.fill(`Etiket: ${imei} 128GB`);
    await search.press("Enter");
    assert.equal(await search.inputValue(), imei);
    await until(async () => (await dealCalls()).some((q) => q.q === imei && q.kind === "sale"), {
      what: "the IMEI search",
    });
    await until(async () => (await list().locator(".dl-row").count()) === 1, { what: "one row for the IMEI" });
    await page.getByLabel("Sırala").selectOption("amountDesc");
    await until(async () => (await dealCalls()).some((q) => q.sort === "amountDesc" && q.q === imei), {
      what: "the order sent",
    });

    await page.getByRole("tab", { name: "Alışlar" }).click();
    await page.waitForURL(/\/deals\/purchase$/);
    assert.equal(await search.inputValue(), "");
    assert.equal(await page.getByLabel("Sırala").inputValue(), "newest");
    await until(
      async () =>
        (await dealCalls()).some(
          (q) => q.kind === "purchase" && q.sort === "newest" && q.offset === "0" && !("q" in q),
        ),
      {
        what: "a fresh purchases list",
      },
    );
    await list().locator(".dl-row").first().waitFor();
  });

  it("shows a deal and voids it; a purchase whose units were sold names the shortage", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo, "/deals");
    const token = await tokenOf(seedAccounts.demo);
    const bought = await callApi(token, "POST", `${shopPath}/purchases/products`, {
      branchId: seedIds.teknoKadikoy,
      lines: [{ productId: productSeed.neverStocked, quantity: 10, unitCost: 5_000 }],
      payments: [{ method: "cash", amount: 50_000 }],
    });
    const sold = await callApi(token, "POST", `${shopPath}/sales`, {
      branchId: seedIds.teknoKadikoy,
      lines: [{ productId: productSeed.neverStocked, quantity: 7, price: 9_000 }],
      payments: [],
      contactId: seedIds.contactPlain,
    });
    assert.deepEqual([bought.status, sold.status], [201, 201]);
    const productName = (await callApi(token, "GET", `${shopPath}/products/${productSeed.neverStocked}`)).body.product
      .name;

    await page.goto(`${site.url}/deals/purchase/${bought.body.purchaseId}`);
    await pane().getByRole("heading", { name: "Alış" }).waitFor();
    await pane().getByText("Satıcı belirtilmedi").waitFor();
    await pane().getByText(`${productName}`).waitFor();
    await pane().getByText("10 × ₺50").waitFor();
    assert.equal(await pane().locator(".ui-kv", { hasText: "Toplam" }).locator(".ui-kv-value").innerText(), "₺500");
    assert.equal(await pane().locator(".ui-kv", { hasText: "Kalan (cari)" }).count(), 0);

    await pane().getByRole("button", { name: "Alışı iptal et" }).click();
    const dialog = page.getByRole("dialog", { name: "Alışı iptal et" });
    const confirm = dialog.getByRole("button", { name: "Alışı iptal et" });
    assert.equal(await confirm.isDisabled(), true);
    await dialog.getByLabel("İptal sebebi").fill("   ");
    assert.equal(await confirm.isDisabled(), true);
    await dialog.getByLabel("İptal sebebi").fill("  Yanlış girildi ");
    await confirm.click();
    await dialog
      .getByText(
        `${productName}: bu alıştaki 7 adet artık stokta yok (satılmış ya da düzeltilmiş). Önce stoğu düzeltin.`,
      )
      .waitFor();
    const voids = await standInCalls("POST", `${shopPath}/purchases/:id/void`);
    assert.deepEqual(
      voids.map((r) => r.body),
      [{ reason: "Yanlış girildi" }],
    );
    assert.ok(voids[0].idempotencyKey);
    await dialog.getByRole("button", { name: "Vazgeç" }).click();
    await dialog.waitFor({ state: "hidden" });

    // The sale: a buyer on account; voiding it brings the units back.
    await page.goto(`${site.url}/deals/sale/${sold.body.saleId}`);
    await pane().getByRole("heading", { name: "Satış" }).waitFor();
    await pane().locator(".ui-kv", { hasText: "Kalan (cari)" }).getByText("₺630").waitFor();
    await pane().locator(".ui-kv", { hasText: "Alıcı" }).getByRole("link").waitFor();
    await screenshots(page, "deals-sale-detail");
    await pane().getByRole("button", { name: "Satışı iptal et" }).click();
    await page.getByRole("dialog", { name: "Satışı iptal et" }).getByLabel("İptal sebebi").fill("İade");
    await page
      .getByRole("dialog", { name: "Satışı iptal et" })
      .getByRole("button", { name: "Satışı iptal et" })
      .click();
    await pane().getByText("· İade").waitFor();
    assert.equal(await pane().getByRole("button", { name: "Satışı iptal et" }).count(), 0);
    await list().locator(`[data-deal="${sold.body.saleId}"].dl-row-voided`).waitFor();

    // Now every unit is back: the purchase's void goes through, with a new key for the new opening.
    await page.goto(`${site.url}/deals/purchase/${bought.body.purchaseId}`);
    await pane().getByRole("button", { name: "Alışı iptal et" }).click();
    await dialog.getByLabel("İptal sebebi").fill("Yanlış girildi");
    await dialog.getByRole("button", { name: "Alışı iptal et" }).click();
    await pane().getByText("· Yanlış girildi").waitFor();
    const keys = (await standInCalls("POST", `${shopPath}/purchases/:id/void`)).map((r) => r.idempotencyKey);
    assert.equal(new Set(keys).size, 2);
    const level = (await callApi(token, "GET", `${shopPath}/products/${productSeed.neverStocked}`)).body.levels;
    assert.equal(level.find((l) => l.branchId === seedIds.teknoKadikoy)?.qty ?? 0, 0);
  });

  it("opens a new sale with Ctrl+N anywhere under the deals screen", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo, "/deals/purchase");
    await page.getByRole("tab", { name: "Alışlar" }).waitFor();
    await page.keyboard.press("Control+n");
    await page.waitForURL(/\/deals\/sale\/new$/);
    await page.getByRole("heading", { name: "Satış" }).waitFor();
  });
});
