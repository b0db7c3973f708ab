// Buying a second-hand device in Chromium, with a fake desktop shell whose e-Devlet
// relay plays the stand-in's scenario table: what the form shows, what it sends,
// and that a stolen device is never bought and a retry never buys twice.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { scenarioImei } from "../../../../tools/dev-api/lib/edevletRelay.mjs";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/seedIds.mjs";
import {
  apiAs,
  armFault,
  browserSuite,
  freshSignIn,
  screenshots as screenshotsOf,
  standInCalls,
  until,
  waitForStandInCall,
} from "./support.mjs";

const shopPath = `/v1/shops/${seedIds.teknoShop}`;
let site;
let page;
let shell;
browserSuite({ fakeShell: true, ready: (suite) => ({ site, page, shell } = suite) });

/** A fresh seed and the purchase form, signed in as Tekno GSM's owner, Kadıköy chosen. */
async function openForm(query = "") {
  shell.keyring.clear();
  await freshSignIn(page, site.url, seedAccounts.demo, `/deals/purchase/new${query}`);
  await page.getByRole("heading", { name: "Cihaz al" }).waitFor();
  const branchBar = page.locator("#step-branch");
  if (await branchBar.count()) await branchBar.getByRole("radio", { name: "Kadıköy" }).click();
}

const step = (id) => page.locator(`#${id}`);

/** The devices of the shop carrying an IMEI, through the stand-in's identifier lookup. */
async function standInItemsWithImei(imei) {
  return (await apiAs(seedAccounts.demo)("GET", `${shopPath}/stock?q=${imei}&filter=all&offset=0`)).body.items;
}

async function pickSeller(name) {
  await step("step-seller").getByPlaceholder("İsim veya telefonla ara").fill(name);
  await step("step-seller").locator(".ct-result", { hasText: name }).first().click();
}

async function pickPhone(imeis) {
  const device = step("step-device");
  await device.getByPlaceholder("Model ara (ör. iPhone 13, S23, PS5)").fill("iPhone 6");
  await device.locator(".md-picker-model", { has: page.getByText("Apple iPhone 6", { exact: true }) }).click();
  for (const [index, imei] of imeis.entries()) {
    const field = device.getByLabel(index === 0 ? "IMEI 1" : "IMEI 2 (çift SIM)");
    await field.fill(imei);
    await field.blur();
  }
}

async function usedFlawless() {
  await step("step-details").getByRole("radio", { name: "İkinci el" }).click();
  await step("step-details").getByText("Kusursuz", { exact: true }).click();
}

const screenshots = (name) => screenshotsOf(page, name, { fullPage: true });

describe("device purchase", () => {
  it("checks the IMEI at e-Devlet, records it and buys the device into stock", async () => {
    const imei = scenarioImei("two steps");
    await openForm();
    await pickSeller("Ilgaz Uçar");
    await step("step-seller").getByLabel("TC kimlik no").fill("10000000146");
    await pickPhone([imei]);
    const row = step("step-edevlet");
    await row.getByText("Kayıtlı", { exact: true }).waitFor();
    await row.getByText("e-Devlet: Acme · Nova 5").waitFor();
    await usedFlawless();
    await step("step-price").getByLabel("Alış fiyatı").fill("10.000");
    await step("step-price").getByLabel("Satış (etiket) fiyatı").fill("9.500");
    const summary = page.locator(".ui-summary");
    await summary.locator(".purchase-profit-loss", { hasText: "Tahmini kâr" }).waitFor();
    await screenshots("device-purchase-form");
    await summary.getByRole("button", { name: "Kaydet" }).click();
    await page.waitForURL(/\/stock\/devices\/[0-9a-f-]{36}$/);

    const relayed = shell.callsOf("edevlet_get");
    assert.equal(relayed.length, 2);
    assert.match(relayed[1].args.url, /&async=1$/);
    assert.equal(relayed[1].args.session, "s3ss10n_A-1");
    const check = await waitForStandInCall("POST", `${shopPath}/imei-checks`, { at: 0 });
    assert.deepEqual(check.body, {
      branchId: seedIds.teknoKadikoy,
      imei,
      statusText: "İthalat yoluyla kaydedilen IMEI",
      model: "Marka: Acme, Pazar Adı: Nova 5, Model Bilgileri: X100",
      source: "GSM Operatörü",
      providerDate: "17.12.2026 10:30",
    });
    const purchase = await waitForStandInCall("POST", `${shopPath}/purchases`, { at: 0 });
    assert.equal(purchase.body.branchId, seedIds.teknoKadikoy);
    assert.equal(purchase.body.contactId, seedIds.contactPlain);
    assert.equal(purchase.body.nationalId, "10000000146");
    assert.equal(purchase.body.price, 1_000_000);
    assert.deepEqual(purchase.body.payments, [{ method: "cash", amount: 1_000_000 }]);
    assert.deepEqual(purchase.body.details, {
      condition: "flawless",
      refurbished: false,
      origin: "tr",
      listPrice: 950_000,
    });
    assert.equal(purchase.body.edevletResult, "registered");
    assert.equal(purchase.body.edevletResults[0].result, "registered");
    assert.ok(purchase.body.edevletResults[0].queryId);
    assert.match(purchase.idempotencyKey, /^[0-9a-f-]{36}$/);
  });

  it("never buys a device reported stolen, and marks by hand what e-Devlet could not answer", async () => {
    await openForm();
    await step("step-seller").getByRole("button", { name: "Satıcısız devam et" }).click();
    await page.getByRole("button", { name: "Yine de devam et" }).click();
    await step("step-seller").getByText("Satıcı kaydedilmeyecek.").waitFor();
    await pickPhone([scenarioImei("stolen"), scenarioImei("status 500")]);
    const edevlet = step("step-edevlet");
    await edevlet.getByText("Çalıntı/kayıp bildirimi olan cihaz alınamaz.").waitFor();
    await edevlet.getByText(/Sorgulanamadı/).waitFor();
    const summary = page.locator(".ui-summary");
    await summary.getByRole("alert").filter({ hasText: "Çalıntı/kayıp bildirimi olan cihaz alınamaz." }).waitFor();
    assert.equal(await summary.getByRole("button", { name: "Kaydet" }).isDisabled(), true);

    // The stolen IMEI goes: its result goes with it, and the other one is marked by hand.
    await step("step-device").getByLabel("IMEI 1").fill("");
    await step("step-device").getByLabel("IMEI 1").blur();
    await until(async () => (await edevlet.getByText("Çalıntı/kayıp bildirimi olan cihaz alınamaz.").count()) === 0, {
      what: "stolen block gone",
    });
    await edevlet.getByRole("button", { name: "e-Devlet’i aç" }).click();
    assert.equal(shell.callsOf("plugin:opener|open_url").at(-1).args.url, "https://www.turkiye.gov.tr/imei-sorgulama");
    await edevlet.getByRole("button", { name: "Kayıtlı" }).click();
    assert.equal(await edevlet.getByRole("button", { name: "Kayıtlı" }).getAttribute("aria-pressed"), "true");
    await screenshots("device-purchase-manual-mark");
  });

  it("blocks a device whose e-Devlet text reads stolen or lost, whatever the API made of it", async () => {
    const checks = "**/v1/shops/*/imei-checks";
    /** The API's answer to recording the check, its result replaced. */
    const answerWith = (result) => async (route) => {
      const response = await route.fetch();
      await route.fulfill({ response, json: { ...(await response.json()), result } });
    };
    const cases = [
      { name: "the API could not classify it", scenario: "lost", route: answerWith(null) },
      { name: "the API read it as registered", scenario: "stolen", route: answerWith("registered") },
      { name: "recording the check failed", scenario: "stolen", fault: { respond: { status: 503 } } },
    ];
    for (const { name, scenario, route, fault } of cases) {
      await openForm();
      if (route) await page.route(checks, route);
      if (fault) await armFault({ method: "POST", path: "/v1/shops/:shopId/imei-checks", ...fault });
      await pickSeller("Ilgaz Uçar");
      await pickPhone([scenarioImei(scenario)]);
      const edevlet = step("step-edevlet");
      await edevlet.locator(".registry-found").getByText("Çalıntı / kayıp", { exact: true }).waitFor();
      await usedFlawless();
      await step("step-price").getByLabel("Alış fiyatı").fill("4.000");
      const summary = page.locator(".ui-summary");
      await edevlet.getByText("Çalıntı/kayıp bildirimi olan cihaz alınamaz.").waitFor();
      await summary.getByRole("alert").filter({ hasText: "Çalıntı/kayıp bildirimi olan cihaz alınamaz." }).waitFor();
      await summary.locator(".ui-summary-line", { hasText: "e-Devlet sorgusu" }).getByText("Çalıntı / kayıp").waitFor();
      assert.equal(await summary.getByRole("button", { name: "Kaydet" }).isDisabled(), true, name);
      await until(async () => (await standInCalls("POST", `${shopPath}/imei-checks`)).length === 1, {
        what: `the check's request (${name})`,
      });
      assert.deepEqual(await standInCalls("POST", `${shopPath}/purchases`), [], name);
      if (route) await page.unroute(checks);
    }
  });

  it("buys once when the answer to a save was lost and the save is pressed again", async () => {
    await openForm();
    await pickSeller("Ilgaz Uçar");
    await pickPhone([scenarioImei("registered at once")]);
    await step("step-edevlet").getByText("Kayıtlı", { exact: true }).waitFor();
    await usedFlawless();
    await step("step-price").getByLabel("Alış fiyatı").fill("4.000");
    // The purchase lands but its answer is lost: the second press must replay it, not buy again.
    await armFault({ method: "POST", path: "/v1/shops/:shopId/purchases", after: "500" });
    const save = page.locator(".ui-summary").getByRole("button", { name: "Kaydet" });
    await save.click();
    await page.locator(".ui-summary").getByRole("alert").waitFor();
    await save.click();
    await page.waitForURL(/\/stock\/devices\/[0-9a-f-]{36}$/);
    const posts = await standInCalls("POST", `${shopPath}/purchases`);
    assert.equal(posts.length, 2);
    assert.equal(posts[0].idempotencyKey, posts[1].idempotencyKey);
    assert.deepEqual(posts[0].body, posts[1].body);
    const bought = [...(await standInItemsWithImei(scenarioImei("registered at once")))];
    assert.equal(bought.length, 1);
  });
});
