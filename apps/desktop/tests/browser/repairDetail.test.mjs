// One ticket's pane in Chromium against the stand-in: status steps with undo,
// parts, payments and voids, the delivery, the lock code and the tracking link.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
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

const api = apiAs(seedAccounts.demo, shopPath);

/** A fresh seed, signed in, and a new ticket moved along the road by the API. */
async function startWith(fields, moves = []) {
  await resetStandIn();
  const { body: contacts } = await api("GET", "/contacts?q=Ilgaz&offset=0");
  const { body } = await api("POST", "/repairs", {
    branchId: seedIds.teknoMerkez,
    contactId: contacts.contacts[0].id,
    item: { customName: "Test Telefon", category: "phone" },
    faults: ["battery"],
    ...fields,
  });
  for (const move of moves) await api("POST", `/repairs/${body.repair.id}/status`, move);
  await freshSignIn(page, site.url, seedAccounts.demo, `/repairs/${body.repair.id}`, { reset: false });
  await page.locator(".rp-detail h2", { hasText: `#${body.repair.ticketNo}` }).waitFor();
  return body.repair;
}

const screenshots = (name) => screenshotsOf(page, name, { fullPage: true, settleMs: 150 });

const pane = () => page.locator(".rp-detail");
const badge = () => pane().locator(".rp-detail-head .ui-badge");
const lastCall = (method, path) => waitForStandInCall(method, path);

describe("repair pane", () => {
  it("moves along the road, undoes the exact change, and adds parts without reading the ticket again", async () => {
    const repair = await startWith({ estimate: 100000 }, [{ to: "diagnosing" }]);
    const reads = async () => (await standInCalls("GET", `${shopPath}/repairs/${repair.id}`)).length;
    const readsBefore = await reads();

    await pane().getByRole("button", { name: "Onaya gönder" }).click();
    const price = pane().getByRole("textbox", { name: "Tamir ücreti (₺)" });
    assert.equal(await price.inputValue(), "1000");
    await price.fill("");
    assert.equal(await pane().getByRole("button", { name: "Aşamayı değiştir" }).isDisabled(), true);
    await price.fill("0");
    await pane().getByRole("button", { name: "Aşamayı değiştir" }).click();
    const dialog = page.getByRole("dialog", { name: "Servis aşaması güncellendi" });
    await dialog.getByText("Onay bekleniyor").waitFor();
    assert.deepEqual((await lastCall("POST", `${shopPath}/repairs/${repair.id}/status`)).body, {
      to: "awaiting_approval",
      price: 0,
    });
    await screenshots("repair-stage-changed");
    // The test's own read of the event id is not the page's.
    const eventId = (await api("GET", `/repairs/${repair.id}`)).body.repair.events.at(-1).id;
    const ownReads = 1;
    await dialog.getByRole("button", { name: "Geri al" }).click();
    await dialog.waitFor({ state: "hidden" });
    assert.deepEqual((await lastCall("POST", `${shopPath}/repairs/${repair.id}/status/undo`)).body, { eventId });
    await badge().getByText("Arıza tespiti").waitFor();

    // A refused step shows its error under the buttons.
    await armFault({
      method: "POST",
      path: `${shopPath}/repairs/${repair.id}/status`,
      respond: { status: 409, code: "repair_changed" },
    });
    await pane().getByRole("button", { name: "Tamirde" }).click();
    await pane().getByRole("button", { name: "Aşamayı değiştir" }).click();
    await pane().getByText("Servis kaydı değişti. Güncel kaydı kontrol edip tekrar deneyin.").waitFor();
    await pane().getByRole("button", { name: "Vazgeç" }).click();

    await pane().getByRole("button", { name: "+ Parça ekle" }).click();
    const partDialog = page.getByRole("dialog", { name: "Parça ekle" });
    await partDialog.getByRole("textbox", { name: "Parça adı" }).fill(" Batarya ");
    await partDialog.getByRole("textbox", { name: "Adet" }).fill("0");
    await partDialog.getByRole("textbox", { name: "Birim maliyet (₺)" }).fill("abc");
    await partDialog.getByText("Geçerli bir tutar girin.").waitFor();
    assert.equal(await partDialog.getByRole("button", { name: "Parça ekle" }).isDisabled(), true);
    await partDialog.getByRole("textbox", { name: "Birim maliyet (₺)" }).fill("150");
    await partDialog.getByRole("button", { name: "Parça ekle" }).click();
    await partDialog.waitFor({ state: "hidden" });
    assert.deepEqual((await lastCall("POST", `${shopPath}/repairs/${repair.id}/parts`)).body, {
      name: "Batarya",
      qty: 1,
      unitCost: 15000,
    });
    await pane().getByText("Parça maliyeti").waitFor();
    assert.equal(await reads(), readsBefore + ownReads, "a change's answer is the record: nothing is read again");
  });

  it("takes and voids a payment, then delivers once under one key after a failed answer", async () => {
    const repair = await startWith({ estimate: 100000, passcode: { kind: "pattern", value: "1-5-9-8" } }, [
      { to: "diagnosing" },
      { to: "in_repair" },
      { to: "ready" },
    ]);
    await pane().getByRole("button", { name: "Ödeme al" }).click();
    const collect = page.getByRole("dialog", { name: "Ödeme al" });
    await collect.getByRole("textbox", { name: "Tutar (₺)" }).fill("200");
    await collect
      .getByRole("button", { name: /Ödeme al|Kaydet|Al/ })
      .last()
      .click();
    await collect.waitFor({ state: "hidden" });
    const payment = await lastCall("POST", `${shopPath}/repairs/${repair.id}/payments`);
    assert.deepEqual(payment.body, { amount: 20000, method: "cash" });
    assert.ok(payment.idempotencyKey);
    await pane().getByText("₺800").first().waitFor();

    const readsBefore = (await standInCalls("GET", `${shopPath}/repairs/${repair.id}`)).length;
    await pane().getByRole("button", { name: "Ödemeyi iptal et" }).click();
    await page.getByRole("dialog").getByText("₺200 tutarındaki ödeme iptal edilsin mi?", { exact: false }).waitFor();
    await page.getByRole("dialog").getByRole("button", { name: "Ödemeyi iptal et" }).click();
    await pane().getByText("İptal edildi", { exact: false }).waitFor();
    assert.deepEqual((await lastCall("POST", `${shopPath}/payments/:id/void`)).body, {});
    await until(async () => (await standInCalls("GET", `${shopPath}/repairs/${repair.id}`)).length > readsBefore, {
      what: "a read after the void",
    });

    // The lock code shows as a small pattern for a while.
    await pane().getByRole("button", { name: "Göster" }).click();
    await pane().getByRole("img", { name: "Desen: 1-5-9-8" }).waitFor();
    await pane().getByText("1 → 5 → 9 → 8").waitFor();
    await screenshots("repair-open");

    await pane().getByRole("button", { name: "Teslim et" }).first().click();
    const deliver = page.getByRole("dialog", { name: "Teslim et" });
    assert.equal(await deliver.getByRole("textbox", { name: "Son fiyat (₺)" }).inputValue(), "1000");
    await deliver.getByRole("textbox", { name: "Garanti (gün)" }).fill("731");
    assert.equal(await deliver.getByRole("button", { name: "Teslimi tamamla" }).isDisabled(), true);
    await deliver.getByRole("textbox", { name: "Garanti (gün)" }).fill("90");
    await screenshots("repair-deliver");
    await armFault({ method: "POST", path: `${shopPath}/repairs/${repair.id}/deliver`, after: "500" });
    await deliver.getByRole("button", { name: "Teslimi tamamla" }).click();
    await deliver.getByText("Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.").waitFor();
    await deliver.getByRole("button", { name: "Teslimi tamamla" }).click();
    await deliver.waitFor({ state: "hidden" });
    const posts = await standInCalls("POST", `${shopPath}/repairs/${repair.id}/deliver`);
    assert.equal(new Set(posts.map((p) => p.idempotencyKey)).size, 1);
    assert.deepEqual(posts.at(-1).body, {
      outcome: "repaired",
      finalPrice: 100000,
      warrantyDays: 90,
      payments: [{ amount: 100000, method: "cash", direction: "in" }],
    });
    const stored = (await api("GET", `/repairs/${repair.id}`)).body.repair;
    assert.equal(stored.payments.filter((p) => !p.voidedAt).length, 1, "the money was booked once");
    await badge().getByText("Teslim edildi").waitFor();
    assert.equal(await pane().getByRole("button", { name: "Ödeme al" }).count(), 0);
    assert.equal(await pane().getByRole("button", { name: "+ Parça ekle" }).count(), 0);
  });

  it("shows the tracking link and renews it", async () => {
    const repair = await startWith({});
    await pane().getByRole("button", { name: "Takip Linki" }).click();
    const dialog = page.getByRole("dialog", { name: "Takip linki" });
    await dialog.getByText(repair.trackCode).waitFor();
    await screenshots("repair-tracking");
    await dialog.getByRole("button", { name: "Linki yenile" }).click();
    await page.getByRole("dialog", { name: "Linki yenile" }).getByRole("button", { name: "Linki yenile" }).click();
    await page.getByText("Yeni link oluşturuldu").waitFor();
    const renewed = (await api("GET", `/repairs/${repair.id}`)).body.repair.trackCode;
    assert.notEqual(renewed, repair.trackCode);
    await dialog.getByText(renewed).waitFor();
  });

  it("hands back with a card refund, leaves a rest on credit, refuses too much, and gives back an unrepaired device", async () => {
    const cases = [
      {
        name: "refund",
        paid: 150000,
        act: async (dialog) => {
          await dialog.getByText("Fazla alınan: ₺500").waitFor();
          await dialog.getByRole("radiogroup", { name: "Ödeme şekli" }).getByRole("radio", { name: "Kart" }).click();
        },
        payments: [{ amount: 50000, method: "card", direction: "out" }],
      },
      {
        name: "credit",
        paid: 0,
        act: async (dialog) => {
          await dialog.getByRole("radio", { name: "Veresiye" }).click();
          await dialog.getByText("Kalan ₺1.000 veresiye olarak müşterinin hesabına yazılacak.").waitFor();
        },
        payments: [],
      },
    ];
    for (const { paid, act, payments } of cases) {
      const repair = await startWith({ estimate: 100000 }, [
        { to: "diagnosing" },
        { to: "in_repair" },
        { to: "ready" },
      ]);
      if (paid) await api("POST", `/repairs/${repair.id}/payments`, { amount: paid, method: "cash" });
      await page.reload();
      await pane().getByRole("button", { name: "Teslim et" }).first().click();
      const dialog = page.getByRole("dialog", { name: "Teslim et" });
      await act(dialog);
      await dialog.getByRole("button", { name: "Teslimi tamamla" }).click();
      await dialog.waitFor({ state: "hidden" });
      assert.deepEqual((await lastCall("POST", `${shopPath}/repairs/${repair.id}/deliver`)).body.payments, payments);
    }

    const repair = await startWith({ estimate: 100000 }, [{ to: "diagnosing" }, { to: "in_repair" }, { to: "ready" }]);
    await pane().getByRole("button", { name: "Teslim et" }).first().click();
    const dialog = page.getByRole("dialog", { name: "Teslim et" });
    await dialog.getByRole("textbox", { name: "Alınan tutar (₺)" }).fill("1200");
    await dialog.getByText("Alınan tutar kalan borçtan fazla olamaz.").waitFor();
    assert.equal(await dialog.getByRole("button", { name: "Teslimi tamamla" }).isDisabled(), true);
    await dialog.getByRole("radio", { name: "Tamir edilmedi" }).click();
    assert.equal(await dialog.getByRole("textbox", { name: "Son fiyat (₺)" }).inputValue(), "");
    assert.equal(await dialog.getByRole("textbox", { name: "Garanti (gün)" }).count(), 0);
    await dialog.getByRole("button", { name: "Teslimi tamamla" }).click();
    await dialog.waitFor({ state: "hidden" });
    assert.deepEqual((await lastCall("POST", `${shopPath}/repairs/${repair.id}/deliver`)).body, {
      outcome: "unrepaired",
      finalPrice: 0,
      payments: [],
    });
    await badge().getByText("Tamirsiz iade").waitFor();
    // A closed ticket offers no change at all.
    assert.equal(await pane().locator(".rp-node:not([disabled])").count(), 0);
  });

  it("hides a revealed lock code by itself after a minute", async () => {
    await page.clock.install();
    const repair = await startWith({ passcode: { kind: "pin", value: "482913" } });
    await pane().getByRole("button", { name: "Göster" }).click();
    await pane().getByText("482913").waitFor();
    await page.clock.fastForward(59_000);
    assert.equal(await pane().getByText("482913").count(), 1);
    await page.clock.fastForward(2_000);
    await pane().getByText("482913").waitFor({ state: "detached" });
    await pane().getByRole("button", { name: "Göster" }).waitFor();
    assert.equal((await standInCalls("GET", `${shopPath}/repairs/${repair.id}/passcode`)).length, 1);
  });

  it("after a lost payment answer, an edited amount under the same key finds the first booked and the card shows it", async () => {
    const repair = await startWith({ estimate: 100000 }, [{ to: "diagnosing" }]);
    await pane().getByRole("button", { name: "Ödeme al" }).click();
    const collect = page.getByRole("dialog", { name: "Ödeme al" });
    await collect.getByRole("textbox", { name: "Tutar (₺)" }).fill("200");
    // Booked, but answered after the page stopped waiting.
    await armFault({
      method: "POST",
      path: `${shopPath}/repairs/${repair.id}/payments`,
      holdMs: 15_500,
      when: "after",
    });
    await collect
      .getByRole("button", { name: /Ödeme al|Kaydet|Al/ })
      .last()
      .click();
    await collect
      .getByText("Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin.")
      .waitFor({ timeout: scaled(25_000) });
    await collect.getByRole("textbox", { name: "Tutar (₺)" }).fill("300");
    await collect
      .getByRole("button", { name: /Ödeme al|Kaydet|Al/ })
      .last()
      .click();
    await page
      .getByText(
        "Bu işlem ilk denemede kaydedilmiş; sonradan yaptığınız değişiklik kaydedilmedi. Kaydın son hâli ekranda.",
      )
      .waitFor();
    await collect.waitFor({ state: "hidden" });
    const posts = await standInCalls("POST", `${shopPath}/repairs/${repair.id}/payments`);
    assert.equal(new Set(posts.map((p) => p.idempotencyKey)).size, 1);
    assert.equal((await api("GET", `/repairs/${repair.id}`)).body.repair.paid, 20000, "booked once");
    await pane().locator(".ui-kv", { hasText: "Ödenen" }).getByText("₺200").waitFor();
  });

  it("after a payment lost on its way, an edited amount under the same key is booked once", async () => {
    const repair = await startWith({ estimate: 100000 }, [{ to: "diagnosing" }]);
    await pane().getByRole("button", { name: "Ödeme al" }).click();
    const collect = page.getByRole("dialog", { name: "Ödeme al" });
    await collect.getByRole("textbox", { name: "Tutar (₺)" }).fill("200");
    // The connection fails before the request reaches the API: nothing is booked,
    // and the page cannot know that.
    const lost = [];
    await page.route(
      `**${shopPath}/repairs/${repair.id}/payments`,
      async (route) => {
        lost.push({ key: route.request().headers()["idempotency-key"], body: route.request().postDataJSON() });
        await route.abort("connectionfailed");
      },
      { times: 1 },
    );
    const readsBefore = (await standInCalls("GET", `${shopPath}/repairs/${repair.id}`)).length;
    await collect
      .getByRole("button", { name: /Ödeme al|Kaydet|Al/ })
      .last()
      .click();
    await collect.getByText("Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin.").waitFor();
    assert.deepEqual(
      lost.map((l) => l.body),
      [{ amount: 20000, method: "cash" }],
    );
    await until(async () => (await standInCalls("GET", `${shopPath}/repairs/${repair.id}`)).length > readsBefore, {
      what: "the repair read again after the unknown outcome",
    });
    assert.equal((await standInCalls("POST", `${shopPath}/repairs/${repair.id}/payments`)).length, 0);

    await collect.getByRole("textbox", { name: "Tutar (₺)" }).fill("300");
    await collect
      .getByRole("button", { name: /Ödeme al|Kaydet|Al/ })
      .last()
      .click();
    await collect.waitFor({ state: "hidden" });
    const posts = await standInCalls("POST", `${shopPath}/repairs/${repair.id}/payments`);
    assert.deepEqual(
      posts.map((p) => [p.idempotencyKey, p.body]),
      [[lost[0].key, { amount: 30000, method: "cash" }]],
    );
    const stored = (await api("GET", `/repairs/${repair.id}`)).body.repair;
    assert.deepEqual(
      stored.payments.map((p) => p.amount),
      [30000],
      "exactly one payment on the record",
    );
    assert.equal(stored.paid, 30000);
    await pane().locator(".ui-kv", { hasText: "Ödenen" }).getByText("₺300").waitFor();
  });
});
