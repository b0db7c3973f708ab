// Counted products in Chromium against the stand-in: the list and its barcode
// lookup, creating and changing products, the detail with its branch levels and
// stock adjustment, and buying products in; retries never record anything twice.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { productSeed, productSeedBarcodes } from "../../../../tools/dev-api/routes/products.mjs";
import {
  apiAs,
  armFault,
  browserSuite,
  clearStandInRequests,
  freshSignIn,
  navigateInApp,
  scaled,
  screenshots,
  standInCalls,
  until,
  waitForStandInCall,
} from "./support.mjs";

const shopPath = `/v1/shops/${seedIds.teknoShop}`;
const branchKey = `tamrel.activeBranch.${seedIds.teknoShop}`;
let site;
let page;
browserSuite({ ready: (suite) => ({ site, page } = suite) });

/** A fresh seed, signed in anew (with the given local storage), at `route`. */
async function start(route, { account = seedAccounts.demo, storage = {} } = {}) {
  await freshSignIn(page, site.url, account, "/", { storage });
  await clearStandInRequests();
  await open(route);
}

const open = (route) => navigateInApp(page, route);
const ownerApi = apiAs(seedAccounts.demo);
const api = async (method, path, body) => (await ownerApi(method, path, body)).body;

const search = () => page.getByRole("searchbox", { name: "Ürün adı veya barkod" });
const pane = () => page.locator(".st-detail");
const dialog = () => page.getByRole("dialog");
const listCalls = () => standInCalls("GET", `${shopPath}/products`);
const queryOf = (request) => Object.fromEntries(new URLSearchParams(request.query ?? ""));
const lookups = () => standInCalls("GET", `${shopPath}/products/by-barcode/*`);
const productsNamed = async (name) =>
  (await api("GET", `${shopPath}/products?q=${encodeURIComponent(name)}&offset=0&archived=0&inStock=0`)).products;

describe("product list", () => {
  it("sends its parameters, always with the sort, and follows the pills", async () => {
    await start("/stock/products");
    await page.getByText("Soldan bir ürün seçin. Barkod okutunca ürün açılır.").waitFor();
    await page.locator(".st-row").first().waitFor();
    const [first] = await listCalls();
    assert.deepEqual(queryOf(first), { q: "", offset: "0", archived: "0", inStock: "0", sort: "nameAsc" });

    await search().fill("kılıf");
    await until(async () => (await listCalls()).some((r) => queryOf(r).q === "kılıf"), {
      what: "the debounced search",
    });
    await page.getByRole("combobox", { name: "Sırala" }).selectOption("popular");
    await until(
      async () => (await listCalls()).some((r) => queryOf(r).sort === "popular" && queryOf(r).q === "kılıf"),
      { what: "the popular order" },
    );
    await page.getByRole("combobox", { name: "Kategori" }).selectOption("case");
    await until(async () => (await listCalls()).some((r) => queryOf(r).category === "case"), { what: "the category" });
    await page.getByRole("combobox", { name: "Durum" }).selectOption("archived");
    await until(
      async () => (await listCalls()).some((r) => queryOf(r).archived === "1" && queryOf(r).category === "case"),
      { what: "the archived view" },
    );
    await page.getByText("Eşleşen ürün yok.").waitFor();
    assert.equal(
      await page.getByRole("button", { name: /Yeni ürün|adıyla yeni ürün/ }).count(),
      0,
      "no new product in the archived view",
    );
    await page.getByRole("button", { name: "Filtreleri temizle" }).click();
    await until(async () => (await search().inputValue()) === "" && (await page.locator(".st-row").count()) > 5, {
      what: "the cleared filters",
    });
    const last = (await listCalls()).at(-1);
    assert.deepEqual(
      queryOf(last),
      { q: "", offset: "0", archived: "0", inStock: "0", sort: "popular" },
      "the sort stays",
    );
  });

  it("opens a product on Enter by barcode, archived or with / or %, and otherwise offers it as a new product", async () => {
    await start("/stock/products");
    await page.locator(".st-row").first().waitFor();
    for (const text of ["abc", "ab 12345"]) {
      await search().fill(text);
      await search().press("Enter");
    }
    await page.waitForTimeout(scaled(400));
    assert.equal((await lookups()).length, 0, "short or spaced text runs no lookup");

    for (const key of ["slashBarcode", "percentBarcode", "archived"]) {
      await search().fill(productSeedBarcodes[key]);
      await search().press("Enter");
      await until(async () => page.url().endsWith(`/stock/products/${productSeed[key]}`), { what: `${key} to open` });
      await until(async () => (await search().inputValue()) === "", { what: "the cleared search box" });
    }
    await pane().getByText("Arşivde", { exact: true }).waitFor();
    assert.equal(await pane().getByRole("button", { name: "Sat" }).count(), 0, "an archived product is not sold");
    assert.deepEqual(
      (await lookups()).map((r) => r.path.split("/").at(-1)),
      ["KLF%2F2024-01", "USB%25C-1M", productSeedBarcodes.archived],
    );

    await search().fill("1234567");
    await search().press("Enter");
    const named = page.getByRole("button", { name: '+ "1234567" adıyla yeni ürün' });
    await named.waitFor();
    assert.ok(page.url().endsWith(`/stock/products/${productSeed.archived}`), "a miss opens nothing");
    assert.equal(await page.getByRole("alert").count(), 0);
    await named.click();
    assert.equal(await dialog().getByLabel("Barkod").inputValue(), "1234567");
    assert.equal(
      await dialog()
        .getByLabel(/Ürün adı/)
        .inputValue(),
      "",
    );
    await dialog().getByRole("button", { name: "Vazgeç" }).click();
    await search().fill("12345");
    await page.getByRole("button", { name: '+ "12345" adıyla yeni ürün' }).click();
    assert.equal(
      await dialog()
        .getByLabel(/Ürün adı/)
        .inputValue(),
      "12345",
    );
    assert.equal(await dialog().getByLabel("Barkod").inputValue(), "");
  });
});

describe("product form", () => {
  it("creates a product with opening stock in two branches once, though the first answer was lost", async () => {
    await start("/stock/products");
    await page.locator(".st-row").first().waitFor();
    await page.keyboard.press("Control+n");
    await dialog().getByRole("heading", { name: "Yeni ürün" }).waitFor();
    assert.deepEqual(await dialog().locator(".pr-opening .ui-field-caption").allInnerTexts(), [
      "Adet · Merkez",
      "Adet · Kadıköy",
      "Adet · Bornova",
      "Birim maliyet",
    ]);
    await dialog()
      .getByLabel(/Ürün adı/)
      .fill("  Manyetik araç tutucu ");
    await dialog()
      .getByLabel(/Satış fiyatı/)
      .fill("1.250,5");
    await dialog().getByLabel("Adet · Merkez").fill("3a");
    assert.equal(await dialog().getByLabel("Adet · Merkez").inputValue(), "3", "digits only");
    await dialog().getByLabel("Adet · Kadıköy").fill("2");
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await dialog().getByText("Açılış stoğu için birim maliyeti girin.").waitFor();
    await dialog().getByLabel("Birim maliyet").fill("0");

    await armFault({ method: "POST", path: `${shopPath}/products`, after: "500" });
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await dialog().getByText("Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.").waitFor();
    // The first did land; a changed body under the same key is refused, nothing more is
    // made, and the product opens as first made, saying the change was not kept.
    await dialog()
      .getByLabel(/Satış fiyatı/)
      .fill("1.300");
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await page
      .getByText(
        "Bu işlem ilk denemede kaydedilmiş; sonradan yaptığınız değişiklik kaydedilmedi. Kaydın son hâli ekranda.",
      )
      .waitFor();
    await pane().getByRole("heading", { name: "Manyetik araç tutucu" }).waitFor();
    assert.equal((await productsNamed("Manyetik araç tutucu")).length, 1);

    const posts = await standInCalls("POST", `${shopPath}/products`);
    assert.equal(posts.length, 3);
    assert.ok(
      posts[0].idempotencyKey && posts.every((p) => p.idempotencyKey === posts[0].idempotencyKey),
      "one key for the opening",
    );
    assert.deepEqual(posts[2].body, {
      name: "Manyetik araç tutucu",
      description: null,
      category: "other",
      barcode: null,
      listPrice: 125_050,
      minPrice: null,
      opening: [
        { branchId: seedIds.teknoMerkez, quantity: 3, unitCost: 0 },
        { branchId: seedIds.teknoKadikoy, quantity: 2, unitCost: 0 },
      ],
    });
    const [made] = await productsNamed("Manyetik araç tutucu");
    assert.equal(made.units, 5);
    const levels = pane().locator(".ui-card", { hasText: "Şube stokları" });
    assert.deepEqual(await levels.locator(".ui-kv").allInnerTexts(), ["Merkez\n3 adet", "Kadıköy\n2 adet"]);
    await pane().getByText("Açılış stoğu", { exact: false }).first().waitFor();
    assert.equal(await pane().locator("a.pr-move-link").count(), 0, "openings are not links");

    // A form opened anew has a key of its own.
    await page.keyboard.press("Control+n");
    await dialog()
      .getByLabel(/Ürün adı/)
      .fill("Kablo düzenleyici");
    await dialog()
      .getByLabel(/Satış fiyatı/)
      .fill("12.50");
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await pane().getByRole("heading", { name: "Kablo düzenleyici" }).waitFor();
    const fourth = await waitForStandInCall("POST", `${shopPath}/products`, { at: 3 });
    assert.notEqual(fourth.idempotencyKey, posts[0].idempotencyKey);
    assert.equal(fourth.body.listPrice, 1250);
    assert.equal("opening" in fourth.body, false);
  });

  it("changes a product with the six fields, refusing a barcode another product has", async () => {
    await start(`/stock/products/${productSeed.twoBranches}`);
    await pane().getByRole("heading", { name: "Silikon kılıf iPhone 13" }).waitFor();
    await pane().getByRole("button", { name: "Düzenle" }).click();
    await dialog().getByRole("heading", { name: "Ürünü düzenle" }).waitFor();
    assert.equal(await dialog().locator(".pr-opening").count(), 0);
    assert.equal(
      await dialog()
        .getByLabel(/Satış fiyatı/)
        .inputValue(),
      "250",
    );
    assert.equal(
      await dialog()
        .getByLabel(/Minimum satış fiyatı/)
        .inputValue(),
      "200",
    );
    await dialog().getByLabel("Barkod").fill(productSeedBarcodes.slashBarcode);
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await dialog().getByText("Bu barkod başka bir ürüne ait.").waitFor();
    await dialog().getByLabel("Barkod").fill(" 8690000000099 ");
    await dialog().getByLabel("Açıklama").fill("");
    await dialog()
      .getByLabel(/Minimum satış fiyatı/)
      .fill("");
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await until(async () => (await dialog().count()) === 0, { what: "the form to close" });
    const patches = await standInCalls("PATCH", `${shopPath}/products/*`);
    assert.deepEqual(patches.at(-1).body, {
      name: "Silikon kılıf iPhone 13",
      description: null,
      category: "case",
      barcode: "8690000000099",
      listPrice: 25_000,
      minPrice: null,
    });
    await pane().getByText("8690000000099").waitFor();
  });

  it("offers no opening stock when the sidebar stands on a locked branch", async () => {
    await start("/stock/products", { storage: { [branchKey]: seedIds.teknoDepo } });
    await page.locator(".pr-new").click();
    await dialog().getByRole("heading", { name: "Yeni ürün" }).waitFor();
    assert.deepEqual(await dialog().locator(".pr-opening .ui-field-caption").allInnerTexts(), ["Birim maliyet"]);
    await dialog()
      .getByLabel(/Ürün adı/)
      .fill("Depo ürünü");
    await dialog()
      .getByLabel(/Satış fiyatı/)
      .fill("10");
    await dialog().getByLabel("Birim maliyet").fill("5");
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await until(async () => (await dialog().count()) === 0, { what: "the form to close" });
    const post = await waitForStandInCall("POST", `${shopPath}/products`, { at: 0 });
    assert.equal("opening" in post.body, false);
  });
});

describe("product detail", () => {
  it("shows levels, refuses archiving with stock and adjusts once though the answer was lost", async () => {
    await start(`/stock/products/${productSeed.twoBranches}`);
    await pane().getByRole("heading", { name: "Silikon kılıf iPhone 13" }).waitFor();
    const levels = pane().locator(".ui-card", { hasText: "Şube stokları" });
    assert.deepEqual(await levels.locator(".ui-kv").allInnerTexts(), ["Merkez\n18 adet", "Kadıköy\n5 adet"]);
    await pane().locator("a.pr-move-link").first().waitFor();
    assert.match(await pane().locator("a.pr-move-link").first().getAttribute("href"), /\/deals\/purchase\/dea20000-/);
    await screenshots(page, "products-detail");

    await pane().getByRole("button", { name: "Arşivle" }).click();
    await pane().getByText("Stoğu olan ürün arşivlenemez. Önce stoğu sıfırlayın.").waitFor();

    await pane().getByRole("button", { name: "Stok düzelt" }).click();
    const adjust = dialog();
    assert.deepEqual(await adjust.getByRole("radiogroup", { name: "Şube" }).getByRole("radio").allInnerTexts(), [
      "Merkez",
      "Kadıköy",
      "Bornova",
    ]);
    await adjust.getByText("Şu an 18 adet").waitFor();
    await adjust.getByRole("radio", { name: "Fark", exact: true }).click();
    const value = adjust.getByLabel(/Fark \(ör\. -2 veya 3\)/);
    for (const bad of ["1e3", "0x10", "0", "2.5"]) {
      await value.fill(bad);
      await adjust.getByText("-100.000 ile 100.000 arası, 0 dışında bir tam sayı girin (ör. -2 veya 3).").waitFor();
      assert.equal(await adjust.getByRole("button", { name: "Kaydet" }).isDisabled(), true, bad);
    }
    await value.fill("-2");
    await adjust.getByRole("radio", { name: "Hasarlı / fire" }).click();
    await adjust.getByLabel("Not").fill(" kutu ezik ");
    await armFault({ method: "POST", path: `${shopPath}/products/:id/adjust`, after: "500" });
    await adjust.getByRole("button", { name: "Kaydet" }).click();
    await adjust.getByRole("alert").waitFor();
    // The count behind the dialog was read again: the first try landed.
    await until(async () => (await levels.locator(".ui-kv").first().innerText()) === "Merkez\n16 adet", {
      what: "the refreshed level",
    });
    await adjust.getByRole("button", { name: "Kaydet" }).click();
    await until(async () => (await dialog().count()) === 0, { what: "the dialog to close" });
    const sent = await standInCalls("POST", `${shopPath}/products/*/adjust`);
    assert.equal(sent.length, 2);
    assert.equal(sent[0].idempotencyKey, sent[1].idempotencyKey);
    assert.deepEqual(sent[1].body, {
      branchId: seedIds.teknoMerkez,
      mode: "delta",
      value: -2,
      reason: "damaged",
      note: "kutu ezik",
    });
    const detail = await api("GET", `${shopPath}/products/${productSeed.twoBranches}`);
    assert.equal(detail.levels.find((l) => l.branch === "Merkez").qty, 16);

    // A count in a branch without a level.
    await pane().getByRole("button", { name: "Stok düzelt" }).click();
    await dialog().getByRole("radio", { name: "Bornova" }).click();
    await dialog().getByText("Şu an 0 adet").waitFor();
    await dialog()
      .getByLabel(/Raftaki adet/)
      .fill("4");
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await until(async () => (await dialog().count()) === 0, { what: "the dialog to close" });
    const counted = await waitForStandInCall("POST", `${shopPath}/products/*/adjust`);
    assert.deepEqual(counted.body, { branchId: seedIds.teknoBornova, mode: "count", value: 4, reason: "count" });
    assert.notEqual(counted.idempotencyKey, sent[0].idempotencyKey);
    await until(async () => (await levels.locator(".ui-kv").count()) === 3, { what: "the third level" });
  });

  it("waits for a branch when a product has no level, and sells only what is in stock", async () => {
    await start(`/stock/products/${productSeed.neverStocked}`);
    await pane().getByRole("heading", { name: "Temperli cam iPhone 15 Pro" }).waitFor();
    await pane().getByText("Henüz hareket yok.").waitFor();
    assert.equal(await pane().getByRole("button", { name: "Sat" }).count(), 0);
    assert.equal(await pane().locator(".ui-card", { hasText: "Şube stokları" }).count(), 0);
    await pane().getByRole("button", { name: "Stok düzelt" }).click();
    await dialog()
      .getByLabel(/Raftaki adet/)
      .fill("5");
    assert.equal(await dialog().getByRole("button", { name: "Kaydet" }).isDisabled(), true, "no branch chosen yet");
    await dialog().getByRole("radio", { name: "Kadıköy" }).click();
    // Enter twice while the first is on its way sends it once.
    await armFault({ method: "POST", path: `${shopPath}/products/:id/adjust`, holdMs: 1_500, when: "before" });
    await dialog()
      .getByLabel(/Raftaki adet/)
      .press("Enter");
    await dialog()
      .getByLabel(/Raftaki adet/)
      .press("Enter");
    await until(async () => (await dialog().count()) === 0, { what: "the dialog to close" });
    const sentAll = await standInCalls("POST", `${shopPath}/products/*/adjust`);
    assert.equal(sentAll.length, 1);
    const [sent] = sentAll;
    assert.equal(sent.body.branchId, seedIds.teknoKadikoy);
    await pane().getByRole("button", { name: "Sat" }).click();
    await until(async () => page.url().endsWith(`/deals/sale/new?productId=${productSeed.neverStocked}`), {
      what: "the sale form",
    });
  });

  it("keeps the adjustment from staff, the other actions stay", async () => {
    await start(`/stock/products/${productSeed.twoBranches}`, { account: seedAccounts.staff });
    await pane().getByRole("heading", { name: "Silikon kılıf iPhone 13" }).waitFor();
    await pane().getByRole("button", { name: "Düzenle" }).waitFor();
    for (const name of ["Sat", "Arşivle"]) assert.equal(await pane().getByRole("button", { name }).count(), 1, name);
    assert.equal(await pane().getByRole("button", { name: "Stok düzelt" }).count(), 0);
    // Staff see their own branch only: a single level, no branch card.
    assert.equal(await pane().locator(".ui-card", { hasText: "Şube stokları" }).count(), 0);
  });
});

describe("product purchase", () => {
  const step = (id) => page.locator(`#${id}`);
  const picker = () => step("step-products").getByRole("combobox", { name: "Ürün adı veya barkod" });
  const summary = () => page.locator(".ui-summary");
  const saveButton = () => summary().getByRole("button", { name: /^Kaydet/ });

  async function scan(code) {
    await picker().fill(code);
    await picker().press("Enter");
  }

  it("scans, creates a product on the spot, needs a seller for credit and records once though the answer was lost", async () => {
    await start("/deals/purchase/products");
    await page.getByRole("heading", { name: "Ürün al" }).waitFor();
    await step("step-branch").getByRole("radio", { name: "Kadıköy" }).click();

    // The low-stock list on a click; the keys pick from it.
    await picker().click();
    await step("step-products").getByText("Stoğu az olanlar önce").waitFor();
    const firstEntry = step("step-products").getByRole("option").first();
    await until(async () => (await firstEntry.innerText()).includes("0 adet"), { what: "the low-stock list" });
    const lowest = (await firstEntry.innerText()).split("\n")[0];
    assert.ok((await listCalls()).some((r) => queryOf(r).sort === "lowStock" && queryOf(r).q === ""));
    await picker().press("ArrowDown");
    await picker().press("Enter");
    await page.locator(".pp-lines tbody tr", { hasText: lowest }).waitFor();
    await page.locator(".pp-lines tbody tr", { hasText: lowest }).getByRole("button", { name: "Çıkar" }).click();
    assert.equal(await page.locator(".pp-lines tbody tr").count(), 0);
    // Out of the drop-down's way: hovering an entry highlights it.
    await page.mouse.move(0, 0);

    await scan(productSeedBarcodes.archived);
    await step("step-products").getByText("Bu ürün arşivde. Kullanmak için arşivden çıkarın.").waitFor();
    assert.equal(await page.locator(".pp-lines tbody tr").count(), 0);
    await scan(productSeedBarcodes.twoBranches);
    await page.locator(".pp-lines tbody tr").first().waitFor();
    await scan(productSeedBarcodes.twoBranches);
    await until(async () => (await page.getByLabel("Adet · Silikon kılıf iPhone 13").inputValue()) === "2", {
      what: "quantity 2 on one line",
    });
    assert.equal(await page.locator(".pp-lines tbody tr").count(), 1);
    assert.equal(await page.getByLabel("Birim maliyet · Silikon kılıf iPhone 13").inputValue(), "95");

    await scan("7777777");
    await dialog().getByRole("heading", { name: "Yeni ürün" }).waitFor();
    assert.equal(await dialog().getByLabel("Barkod").inputValue(), "7777777");
    await dialog()
      .getByLabel(/Ürün adı/)
      .fill("Type-C kulaklık");
    await dialog()
      .getByLabel(/Satış fiyatı/)
      .fill("300");
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await until(async () => (await page.locator(".pp-lines tbody tr").count()) === 2, {
      what: "the new product's line",
    });
    assert.equal(await page.getByLabel("Birim maliyet · Type-C kulaklık").inputValue(), "");
    await summary().getByText("Geçerli bir tutar girin.").waitFor();
    assert.equal(await saveButton().isDisabled(), true);
    await page.getByLabel("Birim maliyet · Type-C kulaklık").fill("405");
    await page.getByLabel("Adet · Type-C kulaklık").fill("");
    await summary().getByText("Geçerli bir tutar girin.").waitFor();
    await page.getByLabel("Adet · Type-C kulaklık").fill("2");
    // 2 × 95 + 2 × 405 = 1.000 lira; 400 in cash and no seller.
    await saveButton().filter({ hasText: "Kaydet · ₺1.000" }).waitFor();
    await step("step-payment")
      .getByLabel(/Ödenen/)
      .fill("400");
    await summary().getByText("Borç kalacaksa satıcı seçin.").waitFor();
    assert.equal(await saveButton().isDisabled(), true);

    // The branch may change; the lines stay.
    await step("step-branch").getByRole("radio", { name: "Bornova" }).click();
    assert.equal(await page.locator(".pp-lines tbody tr").count(), 2);
    await step("step-seller").getByPlaceholder("İsim veya telefonla ara").fill("Ilgaz");
    await step("step-seller").locator(".ct-result", { hasText: "Ilgaz Uçar" }).first().click();
    await until(async () => !(await saveButton().isDisabled()), { what: "the save to be allowed" });
    await screenshots(page, "product-purchase", { fullPage: true });

    await armFault({ method: "POST", path: `${shopPath}/purchases/products`, after: "500" });
    await saveButton().click();
    await summary().getByRole("alert").waitFor();
    await saveButton().click();
    await until(async () => /\/deals\/purchase\/[0-9a-f-]{36}$/.test(page.url()), { what: "the new purchase" });
    await page.getByText("Type-C kulaklık").first().waitFor();
    const sent = await standInCalls("POST", `${shopPath}/purchases/products`);
    assert.equal(sent.length, 2);
    assert.equal(sent[0].idempotencyKey, sent[1].idempotencyKey);
    const [made] = await productsNamed("Type-C kulaklık");
    assert.deepEqual(sent[1].body, {
      branchId: seedIds.teknoBornova,
      contactId: seedIds.contactPlain,
      lines: [
        { productId: productSeed.twoBranches, quantity: 2, unitCost: 9_500 },
        { productId: made.id, quantity: 2, unitCost: 40_500 },
      ],
      payments: [{ method: "cash", amount: 40_000 }],
    });
    assert.equal(made.units, 2, "bought in once");
    const ledger = await api("GET", `${shopPath}/contacts/${seedIds.contactPlain}/ledger`);
    assert.equal(ledger.entries.filter((e) => e.source === "purchase").length, 1);
    // The unpaid 600 lira is owed to the seller.
    assert.equal((await api("GET", `${shopPath}/contacts/${seedIds.contactPlain}`)).balance, -60_000);
  });
});
