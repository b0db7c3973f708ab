// Answers that leave it unknown whether money was booked, on the real screens: a
// server fault after the booking, an answer lost half-way, and a retry with other
// entries under the key of a submission that was recorded.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { scenarioImei } from "../../../../tools/dev-api/lib/edevletRelay.mjs";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { apiAs, armFault, browserSuite, freshSignIn, resetStandIn, standInCalls, until } from "./support.mjs";

const shopPath = `/v1/shops/${seedIds.teknoShop}`;
const networkText = "Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin.";
const internalText = "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.";
const firstRecordedText =
  "Bu işlem ilk denemede kaydedilmiş; sonradan yaptığınız değişiklik kaydedilmedi. Kaydın son hâli ekranda.";

let site;
let page;
let shell;
browserSuite({ fakeShell: true, ready: (suite) => ({ site, page, shell } = suite) });

const api = apiAs(seedAccounts.demo, shopPath);

/** Reads of a path the page made after a moment (request log times). */
const readsSince = async (path, since) => (await standInCalls("GET", path)).filter((r) => r.at >= since);

describe("a server fault after the booking", () => {
  it("repair payment: the card shows the money taken before the dialog is free; a retry and a new opening book nothing twice", async () => {
    await resetStandIn();
    const { body: contacts } = await api("GET", "/contacts?q=Ilgaz&offset=0");
    const { body } = await api("POST", "/repairs", {
      branchId: seedIds.teknoMerkez,
      contactId: contacts.contacts[0].id,
      item: { customName: "Test Telefon", category: "phone" },
      faults: ["battery"],
      estimate: 300_000,
    });
    const repair = body.repair;
    const paid = await api(
      "POST",
      `/repairs/${repair.id}/payments`,
      { amount: 165_000, method: "cash" },
      { "Idempotency-Key": "seed-payment-0001" },
    );
    assert.ok(paid.status < 300);
    shell.keyring.clear();
    await freshSignIn(page, site.url, seedAccounts.demo, `/repairs/${repair.id}`, { reset: false });
    const pane = page.locator(".rp-detail");
    const paidRow = pane.locator(".ui-kv", { hasText: "Ödenen" });
    await paidRow.getByText("₺1.650").waitFor();

    await pane.getByRole("button", { name: "Ödeme al" }).click();
    const collect = page.getByRole("dialog", { name: "Ödeme al" });
    await collect.getByRole("textbox", { name: "Tutar (₺)" }).fill("500");
    await armFault({ method: "POST", path: `${shopPath}/repairs/${repair.id}/payments`, after: "500" });
    await collect.getByRole("button", { name: "Ödeme al" }).click();
    await collect.getByRole("alert").getByText(internalText).waitFor();
    // Booked after all: the card behind the dialog says so before anyone pays again.
    await until(async () => (await paidRow.innerText()).includes("₺2.150"), { what: "the booked ₺500 on the card" });

    await collect.getByRole("button", { name: "Ödeme al" }).click();
    await collect.waitFor({ state: "hidden" });
    const posts = (await standInCalls("POST", `${shopPath}/repairs/${repair.id}/payments`)).slice(1);
    assert.equal(posts.length, 2);
    assert.equal(posts[0].idempotencyKey, posts[1].idempotencyKey);
    // A new opening offers what is left, not the ₺500 again.
    await pane.getByRole("button", { name: "Ödeme al" }).click();
    assert.equal(await collect.getByRole("textbox", { name: "Tutar (₺)" }).inputValue(), "850");
    await page.keyboard.press("Escape");
    const stored = (await api("GET", `/repairs/${repair.id}`)).body.repair;
    assert.deepEqual(
      stored.payments.map((p) => p.amount),
      [165_000, 50_000],
      "the ₺500 was booked once",
    );
    assert.equal(stored.paid, 215_000);
  });

  it("device purchase: the seller and stock are read again before the form is free; the retry buys once", async () => {
    shell.keyring.clear();
    await freshSignIn(page, site.url, seedAccounts.demo, "/deals/purchase/new");
    await page.getByRole("heading", { name: "Cihaz al" }).waitFor();
    const step = (id) => page.locator(`#${id}`);
    const branchBar = step("step-branch");
    if (await branchBar.count()) await branchBar.getByRole("radio", { name: "Kadıköy" }).click();
    await step("step-seller").getByPlaceholder("İsim veya telefonla ara").fill("Ilgaz Uçar");
    await step("step-seller").locator(".ct-result", { hasText: "Ilgaz Uçar" }).first().click();
    const device = step("step-device");
    await device.getByPlaceholder("Model ara (ör. iPhone 13, S23, PS5)").fill("iPhone 6");
    await device.locator(".md-picker-model", { has: page.getByText("Apple iPhone 6", { exact: true }) }).click();
    const imei = scenarioImei("registered at once");
    await device.getByLabel("IMEI 1").fill(imei);
    await device.getByLabel("IMEI 1").blur();
    await step("step-edevlet").getByText("Kayıtlı", { exact: true }).waitFor();
    await step("step-details").getByRole("radio", { name: "İkinci el" }).click();
    await step("step-details").getByText("Kusursuz", { exact: true }).click();
    await step("step-price").getByLabel("Alış fiyatı").fill("4.000");
    const { body: found } = await api("GET", "/contacts?q=Ilgaz&offset=0");
    const seller = found.contacts.find((c) => c.name === "Ilgaz Uçar");
    const sellerPath = `${shopPath}/contacts/${seller.id}`;

    await armFault({ method: "POST", path: "/v1/shops/:shopId/purchases", after: "500" });
    const save = page.locator(".ui-summary").getByRole("button", { name: "Kaydet" });
    const pressed = Date.now();
    await save.click();
    await page.locator(".ui-summary").getByRole("alert").getByText(internalText).waitFor();
    await until(async () => (await readsSince(sellerPath, pressed)).length > 0, {
      what: "the seller read again after the unknown outcome",
    });

    await save.click();
    await page.waitForURL(/\/stock\/devices\/[0-9a-f-]{36}$/);
    const posts = await standInCalls("POST", `${shopPath}/purchases`);
    assert.equal(posts.length, 2);
    assert.equal(posts[0].idempotencyKey, posts[1].idempotencyKey);
    const { body: stock } = await api("GET", `/stock?q=${imei}&filter=all&offset=0`);
    assert.equal(stock.items.length, 1, "one device bought");
  });
});

describe("an answer lost half-way, then a retry with another amount", () => {
  it("payment on account: the network text, the account read again, then the first payment named as booked", async () => {
    shell.keyring.clear();
    await freshSignIn(page, site.url, seedAccounts.demo, `/contacts/${seedIds.contactOwes}`, {
      storage: { [`tamrel.activeBranch.${seedIds.teknoShop}`]: seedIds.teknoMerkez },
    });
    const balance = page.getByTestId("balance");
    await until(async () => (await balance.innerText()) === "₺12.450,50 borçlu", { what: "the balance" });
    await page.getByRole("button", { name: "Ödeme al" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel(/Tutar/).fill("250");
    await armFault({ method: "POST", path: `${shopPath}/contacts/:id/payments`, after: "drop" });
    await dialog.getByRole("button", { name: "Ödeme al" }).click();
    await dialog.getByRole("alert").getByText(networkText).waitFor();
    await until(async () => (await balance.innerText()) === "₺12.200,50 borçlu", { what: "the refreshed balance" });

    await dialog.getByLabel(/Tutar/).fill("300");
    await dialog.getByRole("button", { name: "Ödeme al" }).click();
    await page.getByText(firstRecordedText).waitFor();
    await dialog.waitFor({ state: "hidden" });
    assert.equal(await balance.innerText(), "₺12.200,50 borçlu");
    const sent = await standInCalls("POST", `${shopPath}/contacts/*/payments`);
    assert.deepEqual(
      sent.map((s) => s.body.amount),
      [25_000, 30_000, 25_000],
      "the press, the changed press refused, the first asked for again",
    );
    assert.equal(new Set(sent.map((s) => s.idempotencyKey)).size, 1);
    const { body: ledger } = await api("GET", `/contacts/${seedIds.contactOwes}/ledger`);
    const paymentsOf = (amount) => ledger.entries.filter((e) => e.source === "payment" && e.amount === amount);
    assert.equal(paymentsOf(-25_000).length, 1, "one payment on the account");
    assert.equal(paymentsOf(-30_000).length, 0);
  });
});
