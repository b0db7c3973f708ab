// The service desk in Chromium against the stand-in's seeded desk: the list, the
// scanner, the intake and edit forms, and the requests they send.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { addDays, istanbulDay, istanbulInstant } from "../../../../tools/dev-api/lib/clock.mjs";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import {
  apiAs,
  armFault,
  browserSuite,
  freshSignIn,
  resetStandIn,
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

const api = apiAs(seedAccounts.demo, shopPath);
const listQueries = async () =>
  (await standInCalls("GET", `${shopPath}/repairs`)).map((call) => Object.fromEntries(new URLSearchParams(call.query)));
const lastListQuery = async () => (await listQueries()).at(-1);
const rows = () => page.locator(".rp-row");
const searchBox = () => page.getByRole("searchbox", { name: "Kayıt ara" });
const tab = (name) => page.getByRole("tab", { name: new RegExp(`^${name}`) });

const screenshots = (name) => screenshotsOf(page, name, { fullPage: true, settleMs: 150 });

async function allRepairs(query) {
  const found = [];
  for (let offset = 0; offset !== null && offset !== undefined;) {
    const { body } = await api("GET", `/repairs?${query}&offset=${offset}`);
    found.push(...body.repairs);
    offset = body.next;
  }
  return found;
}

describe("repair list", () => {
  it("asks for the active view first, counts the views, marks late and branch facts", async () => {
    await start("/repairs");
    await rows().first().waitFor();
    assert.deepEqual(await lastListQuery(), { status: "active", sort: "newest", offset: "0" });
    const { body } = await api("GET", "/repairs?status=active&offset=0");
    assert.match(await tab("İşlemde").innerText(), new RegExp(String(body.counts.active)));
    assert.equal(await tab("Hazır").locator(".rp-count-alert").innerText(), String(body.counts.ready));
    assert.equal(await tab("Teslim").locator(".rp-count").count(), 0);
    // Several branches and none chosen in the sidebar: each row names its branch.
    assert.ok(
      (await rows()
        .first()
        .getByTitle(/^Şube: /)
        .count()) === 1,
    );

    await page.getByRole("button", { name: "Geciken" }).click();
    await until(async () => (await lastListQuery()).due === "overdue", { what: "the overdue query" });
    await rows().first().waitFor();
    const texts = await rows().allInnerTexts();
    assert.ok(texts.length > 0 && texts.every((text) => text.includes("Gecikti · ")), "every late row says so");
    assert.equal(await tab("İşlemde").getAttribute("aria-selected"), "false");

    await rows().first().click();
    await page.waitForURL(/\/repairs\/[0-9a-f-]{36}$/);
    await page.locator(".rp-detail h2").waitFor();
    await screenshots("repairs-list");
  });

  it("takes a scanner's keys into the search box: labels open their ticket in either keyboard layout", async () => {
    await start("/repairs");
    await rows().first().waitFor();
    const [target] = await allRepairs("status=closed&sort=oldest").then((list) => list.slice(3, 4));
    // Typed with nothing focused, the text lands in the search box and searches every record.
    await page.locator("body").click({ position: { x: 5, y: 5 } });
    await page.keyboard.type("ismail");
    assert.equal(await searchBox().inputValue(), "ismail");
    await until(async () => (await lastListQuery()).q === "ismail", { what: "the search" });
    assert.deepEqual(await lastListQuery(), { q: "ismail", sort: "newest", offset: "0" });
    await page.getByText("Tüm kayıtlarda aranıyor.").waitFor();
    assert.equal(await tab("İşlemde").isDisabled(), true);
    assert.equal(await page.getByRole("button", { name: "Geciken" }).isDisabled(), true);
    await searchBox().fill("");

    // The last scanner pauses half-way through the label, longer than the search waits for.
    const scans = [[`TAMREL:R:${target.id}`], [`TAMRELŞRŞ${target.id.replace(/-/g, "*")}`], ["TAMREL:R:", target.id]];
    for (const parts of scans) {
      await page.goto(site.url + "/repairs");
      await rows().first().waitFor();
      await page.locator("body").click({ position: { x: 5, y: 5 } });
      for (const [i, part] of parts.entries()) {
        if (i > 0) await page.waitForTimeout(800);
        await page.keyboard.type(part, { delay: 2 });
      }
      await page.keyboard.press("Enter");
      await page.waitForURL(`**/repairs/${target.id}`);
      assert.equal(await searchBox().inputValue(), "");
      await page.locator(".rp-detail h2", { hasText: `#${target.ticketNo}` }).waitFor();
    }
    assert.equal(
      (await listQueries()).some((query) => query.q?.includes("TAMREL")),
      false,
      "a scanned label is no search",
    );

    // An IMEI label's text searches by its IMEI alone.
    const repair = (await api("GET", `/repairs/${target.id}`)).body.repair;
    const withImei = repair.identifiers.find((x) => x.kind === "imei")
      ? repair
      : (await api("GET", `/repairs/${(await allRepairs("status=open")).find(() => true).id}`)).body.repair;
    const imei = withImei.identifiers.find((x) => x.kind === "imei")?.value ?? "490154203237518";
    await searchBox().fill(`IMEI1:${imei} S/N:XY12`);
    await searchBox().press("Enter");
    await until(async () => (await lastListQuery()).q === imei, { what: "the IMEI search" });
  });

  it("leaves Space to a focused control and opens the new form with Ctrl+N", async () => {
    await start("/repairs");
    await rows().first().waitFor();
    await page.getByRole("button", { name: "Bugün teslim" }).focus();
    await page.keyboard.press("Space");
    await until(async () => (await lastListQuery()).due === "today", { what: "the due-today query" });
    assert.equal(await searchBox().inputValue(), "");
    assert.equal(await page.getByRole("button", { name: "Bugün teslim" }).getAttribute("aria-pressed"), "true");
    await page.keyboard.press("Control+n");
    await page.waitForURL("**/repairs/new");
    await page.getByRole("heading", { name: "Yeni servis kaydı" }).waitFor();
  });

  it("reads the due filter from the address once, pages, and shows empty and failed lists", async () => {
    await start("/repairs?due=today", { pageSize: 5 });
    await rows().first().waitFor();
    assert.equal(await page.getByRole("button", { name: "Bugün teslim" }).getAttribute("aria-pressed"), "true");
    assert.deepEqual(await lastListQuery(), { due: "today", sort: "newest", offset: "0" });
    assert.equal(await tab("İşlemde").getAttribute("aria-selected"), "false");

    await page.getByRole("button", { name: "Bugün teslim" }).click();
    await until(async () => (await lastListQuery()).status === "active", { what: "the view again" });
    await page.getByRole("button", { name: "Daha fazla göster" }).click();
    await until(async () => (await lastListQuery()).offset === "5", { what: "the second page" });
    await until(async () => (await rows().count()) === 10, { what: "ten rows" });

    await searchBox().fill("zzqqxx");
    await page.getByText("Kayıt yok.").waitFor();
    // The list tries once more by itself before it shows the failure.
    await armFault({
      method: "GET",
      path: `${shopPath}/repairs`,
      respond: { status: 500, code: "internal" },
      times: 2,
    });
    await searchBox().fill("zzqqxy");
    await page.getByText("Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.").waitFor();
    await page.getByRole("button", { name: "Tekrar yükle" }).click();
    await page.getByText("Kayıt yok.").waitFor();
  });
});

// Fixtures ------------------------------------------------------------------------------------

// Days as the page counts them: the browser runs on Istanbul's clock, whatever this machine's zone.
const today = () => istanbulDay();

/** A customer whose phone is under a repair warranty, with the device. */
async function customerWithWarranty() {
  for (const row of await allRepairs("status=closed&sort=newest").then((list) => list.slice(0, 200))) {
    const repair = (await api("GET", `/repairs/${row.id}`)).body.repair;
    if (
      repair.status !== "delivered" ||
      !repair.warrantyUntil ||
      repair.warrantyUntil < today() ||
      repair.category !== "phone"
    )
      continue;
    const contact = (await api("GET", `/contacts/${repair.contact.id}`)).body;
    const device = contact.items.find((item) => item.warranty && item.category === "phone");
    if (device) return { contact: contact.contact, repairs: contact.repairs.length, device };
  }
  throw new Error("no customer with a device under warranty in the seed");
}

async function contactNamed(text) {
  const { body } = await api("GET", `/contacts?q=${encodeURIComponent(text)}&offset=0`);
  return body.contacts[0];
}

/** A ticket opened through the API with the given intake fields. */
async function openTicket(fields) {
  const contact = await contactNamed("Ilgaz");
  const { body } = await api("POST", "/repairs", {
    branchId: seedIds.teknoMerkez,
    contactId: contact.id,
    item: { customName: "Test Telefon", category: "phone" },
    faults: ["battery"],
    ...fields,
  });
  return body.repair;
}

const lastCall = (method, path) => waitForStandInCall(method, path);
const summary = () => page.locator(".ui-summary");

async function pickModel(name) {
  const box = page.getByRole("searchbox", { name: "Model ara (ör. iPhone 13, S23, PS5)" });
  await box.fill(name);
  await page.locator(".md-picker-model", { hasText: name }).first().click();
}

describe("new ticket", () => {
  it("takes the customer from the address, asks about the warranty, and opens one ticket on a double press", async () => {
    const setup = async () => {
      await resetStandIn();
      return customerWithWarranty();
    };
    const { contact, repairs, device } = await setup();
    await start(`/repairs/new?contactId=${contact.id}`);
    await page.getByText(`Daha önce ${repairs} kez geldi`).waitFor();
    // Three open branches and none chosen: the branch is asked first.
    await page.getByRole("radiogroup", { name: "Hangi şube?" }).getByRole("radio", { name: "Kadıköy" }).click();
    await page.locator(".md-device-card", { hasText: device.device }).first().click();
    const question = page.getByText(
      /^Bu cihaz garantide: #\d+ \(.+\), .+ tarihine kadar\. Bu arıza garanti kapsamında mı\?$/,
    );
    await question.waitFor();
    await page.getByRole("radio", { name: "Evet, kapsamda" }).click();
    await summary().getByText("Garanti kapsamında").waitFor();
    await page.getByRole("button", { name: "Ekran kırık", exact: true }).click();
    await page.getByRole("button", { name: "Yarın", exact: true }).click();
    await page.getByRole("textbox", { name: "Tahmini ücret (₺)" }).fill("1.500");
    await screenshots("repairs-new");

    // Leaving asks first.
    await summary().getByRole("button", { name: "Vazgeç" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Forma dön" }).click();
    assert.match(page.url(), /\/repairs\/new/);

    await armFault({ method: "POST", path: `${shopPath}/repairs`, holdMs: 600 });
    await summary().getByRole("button", { name: "Kaydı aç" }).dblclick();
    await page.waitForURL(/\/repairs\/[0-9a-f-]{36}$/);
    const posts = await standInCalls("POST", `${shopPath}/repairs`);
    assert.equal(posts.length, 1, "one request for a double press");
    const { body, idempotencyKey } = posts[0];
    assert.ok(idempotencyKey && idempotencyKey.length >= 8);
    assert.deepEqual(Object.keys(body).sort(), [
      "accessories",
      "branchId",
      "contactId",
      "customAccessories",
      "customFaults",
      "estimate",
      "faults",
      "item",
      "promisedAllDay",
      "promisedAt",
      "warrantyOfRepairId",
    ]);
    assert.equal(body.branchId, seedIds.teknoKadikoy);
    assert.deepEqual(body.item, { itemId: device.id });
    assert.equal(body.warrantyOfRepairId, device.warranty.repairId);
    assert.deepEqual(body.faults, ["screen_broken"]);
    assert.equal(body.estimate, 150000);
    assert.equal(body.promisedAllDay, true);
    // The saved ticket took the form's place in the history.
    await page.goBack();
    await page.waitForURL((url) => !url.pathname.startsWith("/repairs/new"));
  });

  it("keeps only the laptop's faults after a phone, and refuses a window that ends before it starts", async () => {
    await start("/repairs/new");
    await page.getByRole("searchbox", { name: "İsim veya telefonla ara" }).fill("Ilgaz");
    await page.locator(".ct-result", { hasText: "Ilgaz Uçar" }).first().click();
    await page
      .getByText("İlk kez geliyor")
      .or(page.getByText(/kez geldi/))
      .first()
      .waitFor();
    await page.getByRole("radio", { name: "Merkez" }).click();
    await pickModel("Apple iPhone 13");
    await page.getByRole("button", { name: "Ekran kırık", exact: true }).click();
    await page.getByRole("button", { name: "Batarya", exact: true }).click();
    await page.locator("#step-device").getByRole("button", { name: "Değiştir" }).click();
    await pickModel("Apple MacBook Air 13 M1");
    assert.equal(await page.getByRole("button", { name: "Ekran kırık", exact: true }).count(), 0);
    assert.equal(await page.getByRole("button", { name: "Batarya", exact: true }).getAttribute("aria-pressed"), "true");
    // A laptop's lock is a password or a PIN, never a pattern.
    assert.equal(await page.getByRole("radio", { name: "Desen" }).count(), 0);

    await page.getByRole("checkbox", { name: "Aralık olarak gir" }).check();
    const pickIn = async (button, offset) => {
      await page.locator(".rp-window-button", { hasText: button }).click();
      const text = addDays(today(), offset);
      const dialog = page.getByRole("dialog");
      if ((await dialog.locator(`[data-day="${text}"]`).count()) === 0)
        await dialog.getByRole("button", { name: "Sonraki ay" }).click();
      await dialog.locator(`[data-day="${text}"]`).click();
      await dialog.getByRole("button", { name: /^Tamam · / }).click();
    };
    await pickIn("En geç", 1);
    await pickIn("En erken", 3);
    await page.locator("#step-terms").getByRole("textbox", { name: "Tahmini ücret (₺)" }).press("Control+Enter");
    await page.getByText("Teslimat aralığı hatalı: en geç tarih en erkenden önce olamaz.").waitFor();
    assert.equal((await standInCalls("POST", `${shopPath}/repairs`)).length, 0);

    await page.getByRole("checkbox", { name: "Aralık olarak gir" }).uncheck();
    await page.locator("#step-terms").getByRole("textbox", { name: "Tahmini ücret (₺)" }).press("Control+Enter");
    await page.waitForURL(/\/repairs\/[0-9a-f-]{36}$/);
    const { body } = await lastCall("POST", `${shopPath}/repairs`);
    assert.deepEqual(body.faults, ["battery"]);
    assert.equal(body.item.category, "laptop");
    assert.equal("promisedUntil" in body, false);
  });

  it("after a lost answer, a retry opens the one ticket, a changed one too, saying its change was not kept", async () => {
    await start("/repairs");
    const contact = await contactNamed("Ilgaz");
    const ticketsOf = async () => (await api("GET", `/repairs?contactId=${contact.id}&offset=0`)).body.repairs.length;
    for (const change of [false, true]) {
      const before = await ticketsOf();
      await page.goto(`${site.url}/repairs/new?contactId=${contact.id}`);
      await page
        .getByText(/İlk kez geliyor|kez geldi/)
        .first()
        .waitFor();
      await page.getByRole("radio", { name: "Merkez" }).click();
      await pickModel("Apple iPhone 13");
      await page.getByRole("button", { name: "Batarya", exact: true }).click();
      // The ticket is opened, but its answer comes after the page stopped waiting (15 s).
      await armFault({ method: "POST", path: `${shopPath}/repairs`, holdMs: 15_500, when: "after" });
      await summary().getByRole("button", { name: "Kaydı aç" }).click();
      await summary()
        .getByText("Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin.")
        .waitFor({ timeout: scaled(25_000) });
      if (change) await page.getByRole("button", { name: "Kamera", exact: true }).click();
      await summary().getByRole("button", { name: "Kaydı aç" }).click();
      // Changed or not, the one ticket opens; a changed retry is told its change was not kept.
      await page.waitForURL(/\/repairs\/[0-9a-f-]{36}$/);
      if (change) {
        await page
          .getByText(
            "Bu işlem ilk denemede kaydedilmiş; sonradan yaptığınız değişiklik kaydedilmedi. Kaydın son hâli ekranda.",
          )
          .waitFor();
      }
      const keys = new Set(
        (await standInCalls("POST", `${shopPath}/repairs`)).slice(-2).map((call) => call.idempotencyKey),
      );
      assert.equal(keys.size, 1, "a retry carries the key of its form");
      assert.equal(await ticketsOf(), before + 1, "exactly one ticket");
      if (change) {
        // The list shows the one ticket, as it was first opened.
        await page.goto(`${site.url}/repairs`);
        await searchBox().fill(contact.name);
        await rows().first().waitFor();
        assert.equal(await rows().filter({ hasText: "Batarya" }).filter({ hasText: "Kamera" }).count(), 0);
      }
    }
  });
});

describe("editing a ticket", () => {
  it("keeps a stored lock, removes it with 'Yok', and clears emptied fields", async () => {
    await start("/repairs");
    const tomorrowNoon = istanbulInstant(addDays(today(), 1));
    const repair = await openTicket({
      faultNote: "Ses gelmiyor",
      preexistingDamage: "Köşede ezik",
      promisedAt: tomorrowNoon,
      promisedAllDay: true,
      estimate: 100000,
      estimateMax: 150000,
      passcode: { kind: "pattern", value: "1-5-9-8" },
    });
    await page.goto(`${site.url}/repairs/${repair.id}/edit`);
    await page.getByRole("heading", { name: `#${repair.ticketNo} düzenle` }).waitFor();
    await page.getByText("Kayıtlı kilit korunuyor. Değiştirmek için yenisini girin.").waitFor();
    await page.getByRole("textbox", { name: "Önceden var olan hasar" }).press("Control+Enter");
    await page.waitForURL(`**/repairs/${repair.id}`);
    const kept = await lastCall("PATCH", `${shopPath}/repairs/${repair.id}`);
    assert.equal("passcode" in kept.body, false);

    await page.goto(`${site.url}/repairs/${repair.id}/edit`);
    // A new pattern drawn on the pad.
    const pad = page.getByRole("img", { name: /^Desen/ });
    await pad.scrollIntoViewIfNeeded();
    const box = await pad.boundingBox();
    const at = (ux, uy) => [box.x + (ux * box.width) / 240, box.y + (uy * box.height) / 240];
    await page.mouse.move(...at(40, 40));
    await page.mouse.down();
    for (const [ux, uy] of [
      [120, 40],
      [200, 40],
      [200, 120],
      [200, 200],
    ])
      await page.mouse.move(...at(ux, uy), { steps: 6 });
    await page.mouse.up();
    await page.getByRole("img", { name: "Desen: 1-2-3-6-9" }).waitFor();
    await page.getByText("5 nokta").waitFor();
    await screenshots("repairs-pattern");

    await page.getByRole("radio", { name: "Yok" }).click();
    await page.getByRole("textbox", { name: "Önceden var olan hasar" }).fill("");
    await page.getByLabel("Not").fill("");
    await page.getByRole("checkbox", { name: "Aralık", exact: true }).uncheck();
    await page.locator("#step-terms").getByRole("textbox", { name: "Tahmini ücret (₺)" }).fill("");
    await page.getByRole("button", { name: "Yarın", exact: true }).click();
    await summary().getByRole("button", { name: "Kaydet" }).click();
    await page.waitForURL(`**/repairs/${repair.id}`);
    const cleared = await lastCall("PATCH", `${shopPath}/repairs/${repair.id}`);
    assert.deepEqual(
      Object.fromEntries(
        ["passcode", "faultNote", "preexistingDamage", "promisedAt", "estimate", "estimateMax"].map((k) => [
          k,
          cleared.body[k],
        ]),
      ),
      { passcode: null, faultNote: null, preexistingDamage: null, promisedAt: null, estimate: null, estimateMax: null },
    );
    const stored = (await api("GET", `/repairs/${repair.id}`)).body.repair;
    assert.deepEqual(
      [
        stored.hasPasscode,
        stored.faultNote,
        stored.preexistingDamage,
        stored.promisedAt,
        stored.estimate,
        stored.estimateMax,
      ],
      [false, null, null, null, null, null],
    );
  });

  it("hands over a closed repair: final price and a warranty of at most 730 days", async () => {
    await start("/repairs");
    const [row] = await allRepairs("status=closed&sort=newest").then((list) =>
      list.filter((r) => r.status === "delivered").slice(0, 1),
    );
    const repair = (await api("GET", `/repairs/${row.id}`)).body.repair;
    await page.goto(`${site.url}/repairs/${repair.id}/edit`);
    const warranty = page.getByRole("textbox", { name: "Garanti (gün)" });
    await warranty.fill("731");
    await page.getByText("Garanti 0–730 gün olmalı.").waitFor();
    await screenshots("repairs-edit-closed");
    await summary().getByRole("button", { name: "Kaydet" }).click();
    assert.equal((await standInCalls("PATCH", `${shopPath}/repairs/${repair.id}`)).length, 0);
    await warranty.fill("30");
    const price = page.getByRole("textbox", { name: "Son fiyat (₺)" });
    const finalPrice = repair.finalPrice + 5000;
    await price.fill(String(finalPrice / 100).replace(".", ","));
    await summary().getByRole("button", { name: "Kaydet" }).click();
    await page.waitForURL(`**/repairs/${repair.id}`);
    const { body } = await lastCall("PATCH", `${shopPath}/repairs/${repair.id}`);
    assert.equal(body.finalPrice, finalPrice);
    assert.equal(body.warrantyDays, 30);
  });
});
