// Device models and device stock in Chromium against the stand-in's seeded
// volume: what the screens show and the requests they send.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import { UNUSED_RING_MODEL_ID, ownModelSeedId } from "../../../../tools/dev-api/routes/models.mjs";
import { dealSeed, deviceSeed, imeiFrom } from "../../../../tools/dev-api/routes/stock.mjs";
import {
  apiAs,
  armFault,
  browserSuite,
  clearStandInRequests,
  configureStandIn,
  freshSignIn,
  scaled,
  screenshots as screenshotsOf,
  standInCalls,
  until,
  waitForStandInCall,
} from "./support.mjs";

const shopPath = `/v1/shops/${seedIds.teknoShop}`;
let site;
let page;
browserSuite({ ready: (suite) => ({ site, page } = suite) });

/** A fresh seed, signed in as the owner of Tekno GSM, at `path`. */
const start = (path, settings) => freshSignIn(page, site.url, seedAccounts.demo, path, { settings });
const asOwner = apiAs(seedAccounts.demo);

const row = (name) => page.locator(".md-row", { hasText: name });
const query = (call) => new URLSearchParams(call.query);
const lastStockQuery = async () => query(await waitForStandInCall("GET", `${shopPath}/stock`));

const screenshots = (name) => screenshotsOf(page, name, { settleMs: 150 });

describe("device models", () => {
  it("shows usage, deletes only an unused model and refuses a used one's type change", async () => {
    await start(`/models/${ownModelSeedId(1)}`);
    const used = row("Reeder S19 Max Pro S");
    await used.getByText("2 cihaz kaydında kullanılıyor").waitFor();
    await page.getByText("Marka veya model adı değişirse").waitFor();
    assert.equal(await page.getByRole("textbox", { name: "Tür" }).isDisabled(), true);
    assert.equal(await page.getByRole("button", { name: "Modeli sil" }).count(), 0);
    await screenshots("models-form");

    await row("Oura Ring 4").getByText("Henüz kullanılmadı").click();
    await page.waitForURL(`**/models/${UNUSED_RING_MODEL_ID}`);
    // A smart ring is no offered type: none is chosen, and saving keeps it.
    assert.equal(await page.locator(".md-pane").getByRole("radio", { checked: true }).count(), 0);
    await page.getByRole("textbox", { name: "Model" }).fill("Ring 4 Titanyum");
    await page.getByRole("button", { name: "Kaydet" }).click();
    const patch = await until(
      async () => (await standInCalls("PATCH", `${shopPath}/models/${UNUSED_RING_MODEL_ID}`)).at(-1),
      { what: "the save" },
    );
    assert.deepEqual(patch.body, { brand: "Oura", name: "Ring 4 Titanyum", category: "smart_ring" });

    // The type changed meanwhile elsewhere into use: the server's refusal shows below the form.
    await armFault({
      method: "PATCH",
      path: `${shopPath}/models/${UNUSED_RING_MODEL_ID}`,
      respond: { status: 409, code: "model_in_use" },
    });
    await page.locator(".md-pane").getByRole("radio", { name: "Tablet" }).click();
    await page.getByRole("button", { name: "Kaydet" }).click();
    await page.getByText("Bu model cihaz kayıtlarında kullanılıyor; silinemez ve cihaz türü değiştirilemez.").waitFor();

    await page.getByRole("button", { name: "Modeli sil" }).click();
    await page
      .getByRole("dialog")
      .getByText("Oura Ring 4 Titanyum işletmenizin model listesinden silinsin mi?")
      .waitFor();
    await page.getByRole("dialog").getByRole("button", { name: "Modeli sil" }).click();
    await page.waitForURL((url) => url.pathname === "/models");
    await row("Oura").waitFor({ state: "detached" });
    assert.equal((await standInCalls("DELETE", `${shopPath}/models/:id`)).length, 1);
  });

  it("adds a model named after the search, opens it, and says so for an id not listed", async () => {
    await start(`/models/${deviceSeed.sold}`);
    await page.getByText("Aramanıza uygun model bulunamadı.").first().waitFor();
    await page.getByRole("searchbox", { name: "Marka veya model ara" }).fill("galaxy a55");
    await page.getByText("Aramanıza uygun model bulunamadı.").first().waitFor();
    await page.keyboard.press("Control+n");
    const dialog = page.getByRole("dialog", { name: "Yeni model" });
    assert.equal(await dialog.getByRole("textbox", { name: "Model" }).inputValue(), "galaxy a55");
    assert.equal(
      await dialog.getByRole("textbox", { name: "Marka" }).evaluate((el) => el === document.activeElement),
      true,
    );
    assert.equal(await dialog.getByRole("button", { name: "Modeli ekle" }).isDisabled(), true);
    await dialog.getByRole("textbox", { name: "Marka" }).fill("   ");
    assert.equal(await dialog.getByRole("button", { name: "Modeli ekle" }).isDisabled(), true);
    await dialog.getByRole("textbox", { name: "Marka" }).fill(" Samsung ");
    await dialog.getByRole("button", { name: "Modeli ekle" }).click();
    // The page starts at another model's address: wait for the new one.
    await page.waitForURL(
      (url) => /^\/models\/[0-9a-f-]{36}$/.test(url.pathname) && !url.pathname.endsWith(deviceSeed.sold),
    );
    const post = await waitForStandInCall("POST", `${shopPath}/models`);
    assert.deepEqual(post.body, { brand: "Samsung", name: "galaxy a55", category: "phone" });
    await page.getByRole("heading", { name: "Samsung galaxy a55" }).waitFor();
  });

  it("shows a renamed model on the stock rows", async () => {
    await start(`/models/${ownModelSeedId(1)}`);
    await page.getByRole("textbox", { name: "Model" }).fill("S19 Yeni Seri");
    await page.getByRole("button", { name: "Kaydet" }).click();
    await row("Reeder S19 Yeni Seri").waitFor();
    await page.getByRole("link", { name: "Stok" }).click();
    await page.getByRole("searchbox", { name: "Model, IMEI veya not ara" }).fill("S19 Yeni");
    await page.getByLabel("Durum").selectOption("all");
    await page.locator(".st-row", { hasText: "Reeder S19 Yeni Seri" }).first().waitFor();
  });
});

describe("device stock", () => {
  it("asks per filter and order, without a branch, and keeps the order when filters clear", async () => {
    await start("/stock");
    await page.locator(".st-row").first().waitFor();
    let sent = await lastStockQuery();
    assert.deepEqual(
      [
        sent.get("q"),
        sent.get("filter"),
        sent.get("sort"),
        sent.get("offset"),
        sent.has("category"),
        sent.has("branchId"),
      ],
      ["", "stock", "newest", "0", false, false],
    );

    await page.getByLabel("Durum").selectOption("sim");
    await until(async () => (await lastStockQuery()).get("filter") === "sim", { what: "the SIM list" });
    sent = await lastStockQuery();
    assert.equal(sent.has("sort"), false, "no order under sim with the default order");
    await page.getByLabel("Sırala").selectOption("priceAsc");
    await until(async () => (await lastStockQuery()).get("sort") === "priceAsc", { what: "price order" });

    await page.getByLabel("Kategori").selectOption("laptop");
    await page.getByRole("searchbox", { name: "Model, IMEI veya not ara" }).fill("yokboyle");
    await page.getByText("Bu filtrelere uyan cihaz bulunamadı.").waitFor();
    await page.getByRole("button", { name: "Filtreleri temizle" }).click();
    await until(
      async () => {
        const q = await lastStockQuery();
        return q.get("filter") === "stock" && q.get("q") === "" && !q.has("category") && q.get("sort") === "priceAsc";
      },
      { what: "cleared filters with the order kept" },
    );
    assert.equal(await page.getByLabel("Sırala").inputValue(), "priceAsc");
  });

  it("opens a sold device from a label scanned with nothing focused, and keeps an unknown IMEI", async () => {
    await start("/stock");
    await page.locator(".st-row").first().waitFor();
    await page.locator("body").click({ position: { x: 600, y: 20 } });
    await page.keyboard.type(`TKN IMEI:${imeiFrom(900_006)} SN:R5CT20ABCDE`, { delay: 5 });
    await page.keyboard.press("Enter");
    await page.waitForURL(`**/stock/devices/${deviceSeed.sold}`);
    await page.getByRole("heading", { name: /Samsung Galaxy S22 Ultra/ }).waitFor();
    assert.equal(await page.getByRole("searchbox", { name: "Model, IMEI veya not ara" }).inputValue(), "");
    const lookup = query(
      (await standInCalls("GET", `${shopPath}/stock`)).find((c) => query(c).get("filter") === "all"),
    );
    assert.equal(lookup.get("q"), imeiFrom(900_006));

    await page.locator("body").click({ position: { x: 600, y: 20 } });
    await page.keyboard.type("Etiket 490154203237518 kutu", { delay: 5 });
    await page.keyboard.press("Enter");
    await until(
      async () =>
        (await page.getByRole("searchbox", { name: "Model, IMEI veya not ara" }).inputValue()) === "490154203237518",
      { what: "the IMEI kept" },
    );
    assert.match(page.url(), new RegExp(`/stock/devices/${deviceSeed.sold}$`));
  });

  it("shows branch chips only with all branches chosen, and only the product list for a products-only shop", async () => {
    await start("/stock");
    const first = page.locator(".st-row").first();
    await first.waitFor();
    assert.ok((await first.getAttribute("class")).includes("st-row"));
    await until(
      async () =>
        (await page
          .locator(".st-row [title='Şube: Merkez'], .st-row [title='Şube: Kadıköy'], .st-row [title='Şube: Bornova']")
          .count()) > 0,
      { what: "branch chips" },
    );
    await page.getByLabel("Şube").selectOption({ label: "Kadıköy" });
    await until(
      async () =>
        (await lastStockQuery()) &&
        (await standInCalls("GET", `${shopPath}/stock`)).at(-1)?.branchId === seedIds.teknoKadikoy,
      { what: "the branch header" },
    );
    await until(async () => (await page.locator(".st-row [title^='Şube']").count()) === 0, { what: "no branch chips" });
    assert.equal((await lastStockQuery()).has("branchId"), false);

    await asOwner("PATCH", `/v1/shops/${seedIds.maviShop}`, { modules: ["products"] });
    await page.getByLabel("İşletme değiştir").selectOption({ label: "Mavi İletişim" });
    await page.getByRole("link", { name: "Stok" }).click();
    // No product yet: the pane says how to start instead of asking for a pick.
    await page.getByText("Henüz ürün yok. Ürün al ile ilk ürünleri stoğa ekleyin.").waitFor();
    await page.getByRole("searchbox", { name: "Ürün adı veya barkod" }).waitFor();
    assert.equal(await page.getByRole("tab").count(), 0);
    await page.getByRole("button", { name: "Ürün al" }).waitFor();
  });
});

describe("device picker in the repair intake", () => {
  async function toDeviceStep() {
    await start("/repairs/new");
    const { body } = await asOwner("GET", `${shopPath}/contacts/${seedIds.contactPlain}`);
    await page.getByRole("searchbox", { name: "İsim veya telefonla ara" }).fill(body.contact.name);
    await page.locator(".ct-result", { hasText: body.contact.name }).first().click();
    await page.getByRole("searchbox", { name: "Model ara (ör. iPhone 13, S23, PS5)" }).waitFor();
  }

  it("adds a missing model from the picker without sending the intake form, and asks the catalogue once per search", async () => {
    await toDeviceStep();
    const search = page.getByRole("searchbox", { name: "Model ara (ör. iPhone 13, S23, PS5)" });
    await search.fill("galaxy s23");
    await page.getByRole("option", { name: /Samsung Galaxy S23 Ultra/ }).waitFor();
    await search.fill("");
    await page.getByRole("option", { name: /Apple iPhone 6 Plus/ }).waitFor();
    await search.fill("galaxy s23");
    await page.getByRole("option", { name: /Samsung Galaxy S23 Ultra/ }).waitFor();
    await page.waitForTimeout(scaled(400));
    const asked = (await standInCalls("GET", `${shopPath}/models`)).map((c) => query(c).get("q"));
    assert.deepEqual(
      asked.filter((q) => q === "galaxy s23"),
      ["galaxy s23"],
      "a fresh answer is not asked again",
    );
    await page.getByRole("searchbox", { name: "Model ara (ör. iPhone 13, S23, PS5)" }).fill("Nova X9 Lite");
    await page.getByText("Bu aramada model bulunamadı.").waitFor();
    await page.getByRole("button", { name: "Listede yok, ekle" }).click();
    const dialog = page.getByRole("dialog", { name: "Yeni model" });
    assert.equal(await dialog.getByRole("textbox", { name: "Model" }).inputValue(), "Nova X9 Lite");
    await dialog.getByRole("textbox", { name: "Marka" }).fill("Acme");
    await dialog.getByRole("button", { name: "Modeli ekle" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.locator(".md-variant-summary").getByText("Acme Nova X9 Lite", { exact: true }).waitFor();
    assert.equal((await standInCalls("POST", `${shopPath}/repairs`)).length, 0);
  });

  it("reuses a device found by IMEI, and an answer for an IMEI typed away from never offers it", async () => {
    await toDeviceStep();
    await page.getByRole("searchbox", { name: "Model ara (ör. iPhone 13, S23, PS5)" }).fill("iphone 13 pro max");
    await page
      .getByRole("option", { name: /Apple iPhone 13 Pro Max/ })
      .first()
      .click();
    const first = page.getByRole("textbox", { name: "IMEI 1" });
    await first.fill("35147514900006");
    await first.blur();
    await page.getByText("Geçerli bir IMEI değil (15 hane, kontrol hanesi tutmuyor).").waitFor();
    await armFault({ method: "GET", path: `${shopPath}/items/lookup`, holdMs: 1500, when: "before" });
    await first.fill(imeiFrom(900_006));
    await first.fill(imeiFrom(900_008));
    const notice = page.getByRole("status").filter({ hasText: "Bu cihaz kayıtlı: " });
    await notice.filter({ hasText: "Apple iPhone 14 Pro Max" }).waitFor();
    await page.waitForTimeout(scaled(1800));
    assert.equal(
      await page.getByText(/Bu cihaz kayıtlı: Samsung/).count(),
      0,
      "the late answer for the first IMEI is dropped",
    );
    const lookups = (await standInCalls("GET", `${shopPath}/items/lookup`)).map((c) => query(c).get("identifier"));
    assert.deepEqual(lookups, [imeiFrom(900_006), imeiFrom(900_008)]);

    await page.getByRole("button", { name: "Bu cihazı kullan" }).click();
    const card = page.getByRole("button", { name: /Apple iPhone 14 Pro Max/, pressed: true });
    await card.waitFor();
    assert.equal(await page.getByRole("searchbox", { name: "Model ara (ör. iPhone 13, S23, PS5)" }).count(), 0);
  });
});

describe("device detail", () => {
  it("saves an edit from the answer without reading the device again", async () => {
    await start(`/stock/devices/${deviceSeed.costly}`);
    const pane = page.locator(".st-pane");
    await pane.getByText("₺-500").waitFor();
    assert.match(await pane.getByText("₺-500").getAttribute("class"), /st-loss/);
    await clearStandInRequests();
    await pane.getByRole("button", { name: "Düzenle" }).click();
    const dialog = page.getByRole("dialog", { name: "Düzenle" });
    const list = dialog.getByRole("textbox", { name: "Satış (etiket) fiyatı" });
    assert.equal(await list.inputValue(), "9500");
    await list.fill("12,555");
    await dialog.getByRole("button", { name: "Kaydet" }).click();
    await dialog.getByText("Geçerli bir tutar girin.").waitFor();
    await list.fill("12,5");
    assert.equal(await dialog.getByText("Geçerli bir tutar girin.").count(), 0);
    await dialog.getByRole("radio", { name: /Arızalı/ }).check();
    await dialog.getByRole("button", { name: "Kaydet" }).click();
    await dialog.waitFor({ state: "detached" });
    await pane.getByText("₺12,50").waitFor();
    const patches = await standInCalls("PATCH", `${shopPath}/items/:id`);
    assert.deepEqual(
      patches.map((c) => c.body),
      [{ listPrice: 1250, minPrice: 900_000, note: null, condition: "faulty" }],
    );
    await page.waitForTimeout(scaled(300));
    assert.equal((await standInCalls("GET", `${shopPath}/items/:id`)).length, 0, "no second read of the device");
  });

  it("voids the sale, then offers the purchase void; a sale voided meanwhile is refused", async () => {
    await start(`/stock/devices/${deviceSeed.sold}`);
    const pane = page.locator(".st-pane");
    await pane.getByRole("button", { name: "Satışı iptal et" }).waitFor();
    assert.equal(await pane.getByRole("button", { name: "Alışı iptal et" }).count(), 0);
    await pane.getByRole("button", { name: "Satışı iptal et" }).click();
    const dialog = page.getByRole("dialog", { name: "Satışı iptal et" });
    assert.equal(await dialog.getByRole("button", { name: "Satışı iptal et" }).isDisabled(), true);
    await dialog.getByRole("textbox", { name: "İptal sebebi" }).fill("  Müşteri iade etti ");
    await dialog.getByRole("button", { name: "Satışı iptal et" }).click();
    await dialog.waitFor({ state: "detached" });
    await pane.getByRole("button", { name: "Alışı iptal et" }).waitFor();
    assert.equal(await pane.getByRole("button", { name: "Satışı iptal et" }).count(), 0);
    await pane.getByText("İptal edildi · Müşteri iade etti").waitFor();
    const voids = await standInCalls("POST", `${shopPath}/sales/:id/void`);
    assert.deepEqual(
      voids.map((c) => [c.path.split("/")[5], c.body]),
      [[dealSeed.soldSale, { reason: "Müşteri iade etti" }]],
    );

    await start(`/stock/devices/${deviceSeed.resold}`);
    await pane.getByRole("button", { name: "Satışı iptal et" }).waitFor();
    const detail = await asOwner("GET", `${shopPath}/items/${deviceSeed.resold}`);
    const live = detail.body.sales.find((s) => !s.voidedAt);
    assert.equal((await asOwner("POST", `${shopPath}/sales/${live.id}/void`, { reason: "başka yerden" })).status, 200);
    await pane.getByRole("button", { name: "Satışı iptal et" }).click();
    await page.getByRole("dialog").getByRole("textbox", { name: "İptal sebebi" }).fill("tekrar");
    await page.getByRole("dialog").getByRole("button", { name: "Satışı iptal et" }).click();
    await page.getByRole("dialog").getByText("Bu kayıt zaten iptal edilmiş.").waitFor();
  });

  it("reads the device again when a void fails, so the offers follow what landed", async () => {
    await start(`/stock/devices/${deviceSeed.sold}`);
    const pane = page.locator(".st-pane");
    await armFault({ method: "POST", path: `${shopPath}/sales/${dealSeed.soldSale}/void`, after: "drop" });
    await pane.getByRole("button", { name: "Satışı iptal et" }).click();
    const dialog = page.getByRole("dialog", { name: "Satışı iptal et" });
    await dialog.getByRole("textbox", { name: "İptal sebebi" }).fill("İade");
    await dialog.getByRole("button", { name: "Satışı iptal et" }).click();
    await dialog.getByRole("alert").getByText("Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin.").waitFor();
    await dialog.getByRole("button", { name: "Vazgeç" }).click();
    const voids = await standInCalls("POST", `${shopPath}/sales/:id/void`);
    assert.equal(voids.length, 1, "one press, and nothing the browser sent of its own");
    await pane.getByRole("button", { name: "Alışı iptal et" }).waitFor();
    assert.equal(await pane.getByRole("button", { name: "Satışı iptal et" }).count(), 0);
  });

  it("reveals a seller's ID for the purchase asked last only", async () => {
    await start(`/stock/devices/${deviceSeed.boughtTwice}`);
    const pane = page.locator(".st-pane");
    const reveals = pane.getByRole("button", { name: "TC’yi göster" });
    await until(async () => (await reveals.count()) === 2, { what: "two reveal buttons" });
    await armFault({
      method: "GET",
      path: `${shopPath}/purchases/${dealSeed.boughtTwiceFirst}/national-id`,
      holdMs: 800,
      when: "after",
    });
    const older = pane.locator(`[data-deal='${dealSeed.boughtTwiceFirst}']`);
    const newer = pane.locator(`[data-deal='${dealSeed.boughtTwiceSecond}']`);
    await older.getByRole("button", { name: "TC’yi göster" }).click();
    await newer.getByRole("button", { name: "TC’yi göster" }).click();
    await newer.getByText("TC 98765432106").waitFor();
    await page.waitForTimeout(scaled(1200));
    assert.equal(await pane.getByText(/TC \d{11}/).count(), 1);
    assert.equal(await pane.getByText("12345678950").count(), 0);
    await older.getByRole("button", { name: "TC’yi göster" }).click();
    await older.getByText("TC 12345678950").waitFor();
    assert.equal(await newer.getByText("98765432106").count(), 0);
  });

  // Last: the page keeps the fixed clock from here on.
  it("reads SIM windows and registrations against a fixed day", async () => {
    await page.clock.setFixedTime(new Date("2027-02-28T12:00:00+03:00"));
    await start(`/stock/devices/${deviceSeed.abroadRegistered}`, {
      today: "2027-02-28",
      accessTokenSeconds: 400_000_000,
    });
    const pane = page.locator(".st-pane");
    await pane.getByText("Kayıtlı · 1 Mar 2027'e kadar sadece kayıt sahibinin hattı").waitFor();
    await pane.getByText("Kullanılmadı · ~120 gün").waitFor();
    assert.equal(await pane.locator(".ui-kv-key", { hasText: "IMEI 1 · SIM" }).count(), 1);

    await page.goto(`${site.url}/stock/devices/${deviceSeed.abroadSim100}`);
    await pane.getByText("~20 gün kaldı").waitFor();
    const chip = pane.locator("[title='Türk SIM süresi: Kalan: ~20 gün']");
    assert.match(await chip.getAttribute("class"), /ui-text-payable/);
    await screenshots("stock-abroad-device");

    await configureStandIn({ today: "2027-03-01" });
    await page.clock.setFixedTime(new Date("2027-03-01T12:00:00+03:00"));
    await page.goto(`${site.url}/stock/devices/${deviceSeed.abroadRegistered}`);
    await pane.getByText("Kayıtlı · her hat çalışır").waitFor();
  });
});
