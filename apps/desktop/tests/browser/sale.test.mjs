// The sale form in Chromium against the stand-in: starting from a device or from a
// product in two branches, the basket's search and Enter, price warnings, the
// quantity field, credit needing a buyer, the remembered warranty, leaving the
// saved form behind, and retries that record the sale once.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { productSeed, productSeedBarcodes } from "../../../../tools/dev-api/routes/products.mjs";
import { deviceSeed, imeiFrom } from "../../../../tools/dev-api/routes/stock.mjs";
import {
  armFault,
  browserSuite,
  callApi,
  freshSignIn,
  scaled,
  screenshots,
  standInCalls,
  tokenOf,
  until,
} from "./support.mjs";

const shopPath = `/v1/shops/${seedIds.teknoShop}`;
const firstRecordedText =
  "Bu işlem ilk denemede kaydedilmiş; sonradan yaptığınız değişiklik kaydedilmedi. Kaydın son hâli ekranda.";
let site;
let page;
browserSuite({ ready: (suite) => ({ site, page } = suite) });

const step = (id) => page.locator(`#${id}`);
const summary = () => page.locator(".ui-summary");
const saveButton = () => summary().locator(".ui-summary-action");
const basketLine = (label) => page.locator("tr.sl-line", { hasText: label });
const searchBox = () => page.getByRole("combobox", { name: "IMEI, seri no, barkod veya ad" });
const salePosts = () => standInCalls("POST", `${shopPath}/sales`);
const salesOf = async (itemId) =>
  (await callApi(await tokenOf(seedAccounts.demo), "GET", `${shopPath}/items/${itemId}`)).body.sales;

async function openSale(query = "", { warranty } = {}) {
  await freshSignIn(page, site.url, seedAccounts.demo);
  if (warranty !== undefined) await page.evaluate((w) => localStorage.setItem("tamrel.saleWarrantyDays", w), warranty);
  await page.goto(`${site.url}/deals/sale/new${query}`);
  await page.getByRole("heading", { name: "Satış" }).waitFor();
}

describe("sale", () => {
  it("sells a device opened from its detail with the remembered warranty; Back skips the saved form", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo);
    await page.evaluate(() => localStorage.setItem("tamrel.saleWarrantyDays", "90"));
    await page.goto(`${site.url}/stock/devices/${deviceSeed.abroadSim100}`);
    await page.getByRole("button", { name: "Sat" }).click();
    await page.waitForURL(/\/deals\/sale\/new\?itemId=/);
    // The device fixes the branch: no branch choice, the summary names it.
    assert.equal(await page.locator("#step-branch").count(), 0);
    await summary().locator(".ui-summary-line", { hasText: "Şube" }).getByText("Merkez").waitFor();
    const line = page.locator("tr.sl-line");
    await line.waitFor();
    assert.equal(await line.getByLabel("Garanti").inputValue(), "90");
    await page
      .getByText("Yurt dışı cihaz: Türk SIM ile ~20 gün kaldı (her IMEI'nin ayrı süresi var). Alıcıya söyleyin.")
      .waitFor();
    await step("step-buyer").getByText("Cihaz satışında garanti takibi için müşteri eklemeniz önerilir.").waitFor();
    await line.getByLabel("Garanti").selectOption("180");
    await line.getByLabel("Satış fiyatı").fill("25.000");
    await summary().getByText("1 kalem · 1 adet").waitFor();
    await saveButton().click();
    await page.waitForURL(/\/deals\/sale\/[0-9a-f-]{36}$/);
    await page.locator(".dl-detail").getByRole("heading", { name: "Satış" }).waitFor();
    const [post] = await salePosts();
    assert.deepEqual(post.body, {
      branchId: seedIds.teknoMerkez,
      lines: [{ itemId: deviceSeed.abroadSim100, price: 2_500_000, warrantyDays: 180 }],
      payments: [{ method: "cash", amount: 2_500_000 }],
    });
    assert.equal(await page.evaluate(() => localStorage.getItem("tamrel.saleWarrantyDays")), "180");

    await page.goBack();
    await page.waitForURL(new RegExp(`/stock/devices/${deviceSeed.abroadSim100}$`));
    await page.getByText("Satıldı").first().waitFor();

    // The next device sale starts at the saved warranty; a stored 45 reads as none.
    await page.goto(`${site.url}/deals/sale/new?itemId=${deviceSeed.abroadSim125}`);
    assert.equal(await page.locator("tr.sl-line").getByLabel("Garanti").inputValue(), "180");
    await page.evaluate(() => localStorage.setItem("tamrel.saleWarrantyDays", "45"));
    await page.goto(`${site.url}/deals/sale/new?itemId=${deviceSeed.abroadUnknown}`);
    assert.equal(await page.locator("tr.sl-line").getByLabel("Garanti").inputValue(), "0");
    // A sold device starts an empty basket.
    await page.goto(`${site.url}/deals/sale/new?itemId=${deviceSeed.sold}`);
    await page.getByText("Sepet boş. IMEI, barkod veya adla arayın.").first().waitFor();
  });

  it("sells from a product in two branches: branch choice, warnings, quantity, credit needing a buyer", async () => {
    await openSale(`?productId=${productSeed.twoBranches}`);
    // Stock in Merkez and Kadıköy: the branch is asked, the basket waits for it.
    await page.locator("#step-branch").getByText("Hangi şube?").waitFor();
    await step("step-basket").getByText("Önce şubeyi seçin; sepet o şubenin stoğundan dolar.").waitFor();
    assert.equal(await saveButton().isDisabled(), true);
    await summary().getByText("Hangi şube?").waitFor();
    // Bornova holds none of it: an empty basket, and the branch may still change.
    await page.locator("#step-branch").getByRole("radio", { name: "Bornova" }).click();
    await searchBox().waitFor();
    await step("step-basket").getByText("Sepet boş. IMEI, barkod veya adla arayın.").waitFor();
    await page.locator("#step-branch").getByRole("radio", { name: "Kadıköy" }).click();
    const product = basketLine("Silikon kılıf iPhone 13");
    await product.waitFor();
    await product.getByText("stokta 5").waitFor();
    await page
      .locator("#step-branch")
      .getByText("Sepet doluyken şube değişmez; sepetteki ürünler bu şubenin stoğundan.")
      .waitFor();

    // Quantity: clearing and typing gives what was typed; above the stock gives the stock; empty on leaving gives 1.
    const qty = product.getByLabel("Adet");
    await qty.fill("");
    await qty.pressSequentially("3");
    assert.equal(await qty.inputValue(), "3");
    await qty.fill("9");
    assert.equal(await qty.inputValue(), "5");
    await qty.fill("");
    await qty.blur();
    assert.equal(await qty.inputValue(), "1");
    await product.getByRole("button", { name: "+" }).click();
    assert.equal(await qty.inputValue(), "2");

    // A device of the branch from the drop-down: below its cost.
    await searchBox().fill(imeiFrom(900_008));
    await page
      .locator("#step-basket")
      .getByRole("listbox")
      .getByRole("option", { name: /iPhone 14 Pro Max/ })
      .click();
    const device = page.locator("tr.sl-line").nth(1);
    await device.getByLabel("Satış fiyatı").fill("9.000");
    await page.locator(".sl-note-danger", { hasText: "Maliyetin altında: bu satır zarar ediyor." }).waitFor();
    await product.getByLabel("Satış fiyatı").fill("150");
    await page.getByText("Minimum fiyatın (₺200) altında.").waitFor();
    await screenshots(page, "sale-form-warnings", { fullPage: true });

    // A line priced 0: no total.
    await product.getByLabel("Satış fiyatı").fill("0");
    await product.getByText("—").waitFor();
    assert.equal(await product.getByLabel("Satış fiyatı").getAttribute("aria-invalid"), "true");
    await summary().getByText("Geçerli bir tutar girin.").waitFor();
    assert.equal(await saveButton().isDisabled(), true);
    await product.getByLabel("Satış fiyatı").fill("150");

    // All on account without a buyer: refused before sending.
    await step("step-payment").getByRole("radio", { name: "Veresiye" }).click();
    await summary().getByText("Borç kalacaksa müşteri seçin.").waitFor();
    assert.equal(await saveButton().isDisabled(), true);
    assert.match((await page.locator("#step-buyer-title").innerText()).trim(), /^✕/);
    await step("step-buyer").getByPlaceholder("İsim veya telefonla ara").fill("Ilgaz");
    await step("step-buyer").locator(".ct-result").first().click();
    await summary().getByText("₺9.300 borç").waitFor();
    assert.equal(await saveButton().innerText(), "Kaydet · ₺9.300");
    await saveButton().click();
    await page.waitForURL(/\/deals\/sale\/[0-9a-f-]{36}$/);
    const [post] = await salePosts();
    assert.equal(post.body.branchId, seedIds.teknoKadikoy);
    assert.deepEqual(post.body.payments, []);
    assert.ok(post.body.contactId);
    assert.deepEqual(post.body.lines, [
      { productId: productSeed.twoBranches, quantity: 2, price: 15_000 },
      { itemId: deviceSeed.costly, price: 900_000, warrantyDays: 0 },
    ]);
  });

  it("resolves Enter: a barcode, an IMEI, an archived product, and a text of many matches", async () => {
    await openSale();
    await page.locator("#step-branch").getByRole("radio", { name: "Kadıköy" }).click();
    await searchBox().waitFor();
    // A barcode holding "%" picks the product the branch holds.
    await searchBox().fill(productSeedBarcodes.percentBarcode);
    await searchBox().press("Enter");
    await basketLine("USB-C kablo 1 m").waitFor();
    assert.equal(await searchBox().inputValue(), "");
    // The IMEI of the branch's device picks the device at once.
    await searchBox().fill(imeiFrom(900_008));
    await searchBox().press("Enter");
    await until(async () => (await page.locator("tr.sl-line").count()) === 2, { what: "the device line" });
    // An archived product's barcode stops with its message and adds nothing.
    await searchBox().fill(productSeedBarcodes.archived);
    await searchBox().press("Enter");
    await page.getByText("Bu ürün arşivde. Kullanmak için arşivden çıkarın.").waitFor();
    // Typing clears the message; a text of many matches picks nothing.
    await searchBox().fill("i");
    assert.equal(await page.getByText("Bu ürün arşivde.").count(), 0);
    await page.locator("#step-basket").getByRole("listbox").getByRole("option").nth(1).waitFor();
    await searchBox().press("Enter");
    await page.waitForTimeout(scaled(400));
    assert.equal(await page.locator("tr.sl-line").count(), 2);
    // Arrows and Enter pick the highlighted entry; Escape empties the box.
    await searchBox().fill("");
    await searchBox().press("ArrowDown");
    const first = page.locator("#step-basket").getByRole("listbox").getByRole("option").first();
    await until(async () => (await first.getAttribute("aria-selected")) === "true", { what: "a highlight" });
    await searchBox().press("Escape");
    assert.equal(await page.locator("#step-basket").getByRole("listbox").count(), 0);
    // The same product twice: one line of two.
    await searchBox().fill(productSeedBarcodes.percentBarcode);
    await searchBox().press("Enter");
    await until(async () => (await basketLine("USB-C kablo 1 m").getByLabel("Adet").inputValue()) === "2", {
      what: "two units",
    });
  });

  it("records the sale once when the answer was lost: a changed body under the same key opens the recorded sale", async () => {
    await openSale(`?itemId=${deviceSeed.abroadSim125}`);
    await page.locator("tr.sl-line").getByLabel("Satış fiyatı").fill("20.000");
    await armFault({ method: "POST", path: "/v1/shops/:shopId/sales", after: "drop" });
    await saveButton().click();
    await summary().getByText("Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin.").waitFor();
    // Changed after a failure that was recorded: the sale as first recorded opens, and the page says so.
    await page.locator("tr.sl-line").getByLabel("Satış fiyatı").fill("12.345");
    await saveButton().click();
    await page.waitForURL(/\/deals\/sale\/[0-9a-f-]{36}$/);
    await page.getByText(firstRecordedText).waitFor();
    const posts = await salePosts();
    assert.equal(posts.length, 3, "the press, the changed press, and the first body asked for its answer");
    assert.equal(new Set(posts.map((p) => p.idempotencyKey)).size, 1);
    assert.deepEqual(posts[2].body, posts[0].body);
    const sales = await salesOf(deviceSeed.abroadSim125);
    assert.equal(sales.length, 1);
    assert.ok(page.url().endsWith(`/deals/sale/${sales[0].id}`));
    await page.locator(".dl-detail").getByText("₺20.000").first().waitFor();
  });

  it("names a shortage that arose meanwhile, and takes the corrected sale under the same key", async () => {
    // The product is only in Kadıköy: the branch is fixed by it.
    await openSale(`?productId=${productSeed.percentBarcode}`);
    const line = basketLine("USB-C kablo 1 m");
    await line.getByText("stokta 4").waitFor();
    assert.equal(await page.locator("#step-branch").count(), 0);
    await line.getByLabel("Adet").fill("3");
    // Meanwhile the other till sells two of the four.
    const other = await callApi(await tokenOf(seedAccounts.demo), "POST", `${shopPath}/sales`, {
      branchId: seedIds.teknoKadikoy,
      lines: [{ productId: productSeed.percentBarcode, quantity: 2, price: 15_000 }],
      payments: [{ method: "cash", amount: 30_000 }],
    });
    assert.equal(other.status, 201);
    await saveButton().click();
    await summary().getByText("USB-C kablo 1 m: bu şubede stokta yalnızca 2 adet var.").waitFor();
    await line.getByLabel("Adet").fill("2");
    await saveButton().click();
    await page.waitForURL(/\/deals\/sale\/[0-9a-f-]{36}$/);
    const posts = (await salePosts()).filter((p) => p.idempotencyKey);
    assert.deepEqual(
      posts.map((p) => p.body.lines[0].quantity),
      [3, 2],
    );
    assert.equal(new Set(posts.map((p) => p.idempotencyKey)).size, 1);
  });

  it("after a sale whose answer never came, reads the stock again and keeps the form and its key", async () => {
    await openSale(`?productId=${productSeed.percentBarcode}`);
    const line = basketLine("USB-C kablo 1 m");
    await line.getByText("stokta 4").waitFor();
    // No answer at all (the request never reaches the stand-in), and the refresh behind it fails too.
    let abortedKey = null;
    await page.route("**/v1/shops/*/sales", (route) => {
      if (route.request().method() !== "POST" || abortedKey) return route.fallback();
      abortedKey = route.request().headers()["idempotency-key"];
      return route.abort("connectionreset");
    });
    // Both the read and its one retry fail.
    await armFault({
      method: "GET",
      path: "/v1/shops/:shopId/products/:productId",
      respond: { status: 503, code: "internal" },
      times: 2,
    });
    const reads = (await standInCalls("GET", `${shopPath}/products/${productSeed.percentBarcode}`)).length;
    await saveButton().click();
    await summary().getByText("Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin.").waitFor();
    await until(
      async () => (await standInCalls("GET", `${shopPath}/products/${productSeed.percentBarcode}`)).length >= reads + 2,
      {
        what: "the product read again, and retried",
      },
    );
    await page.waitForTimeout(scaled(300));
    await line.getByText("stokta 4").waitFor();
    await saveButton().click();
    await page.waitForURL(/\/deals\/sale\/[0-9a-f-]{36}$/);
    await page.unroute("**/v1/shops/*/sales");
    const posts = (await salePosts()).filter((p) => p.idempotencyKey);
    assert.deepEqual(
      posts.map((p) => p.idempotencyKey),
      [abortedKey],
    );
  });
});
