// The contacts screen in Chromium against the stand-in with its seeded volume:
// finding people by name or phone, one contact per number, edits and deletion,
// the national id only on demand, payments that book once, the till's branch,
// and an account ledger whose balances add up line by line.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import {
  armFault,
  browserSuite,
  callApi,
  clearStandInRequests,
  configureStandIn,
  freshSignIn,
  navigateInApp,
  scaled,
  screenshots,
  standInCalls,
  tokenOf,
  until,
  waitForStandInCall,
} from "./support.mjs";

const shopPath = `/v1/shops/${seedIds.teknoShop}`;
const minus = "\u2212";

let site;
let page;
/** Bodies of every API answer the page received, by path. */
const answers = [];

browserSuite({
  ready: (suite) => {
    ({ site, page } = suite);
    page.on("response", collectAnswer);
  },
});

async function collectAnswer(response) {
  const url = new URL(response.url());
  if (!url.pathname.startsWith("/v1/")) return;
  try {
    answers.push({ path: url.pathname, headers: response.headers(), text: await response.text() });
  } catch {
    // a dropped or aborted answer has no body
  }
}

/** A fresh stand-in, signed in, on the given contacts route. */
async function start(route = "/contacts", { account = seedAccounts.demo, storage = {} } = {}) {
  await freshSignIn(page, site.url, account, "/", { storage });
  await clearStandInRequests();
  answers.length = 0;
  await open(route);
}

/** In-app navigation, as a link would. */
async function open(route) {
  await navigateInApp(page, route);
  await page.getByRole("heading", { name: "Kişiler", level: 1 }).waitFor();
}

async function api(method, path, body, account = seedAccounts.demo) {
  return (await callApi(await tokenOf(account), method, path, body)).body;
}

const list = () => page.getByTestId("contact-rows");
const searchBox = () => page.getByRole("searchbox", { name: "İsim veya telefon ara" });
const pane = () => page.locator(".ct-pane");
const balance = () => page.getByTestId("balance");

const shoot = (name) => screenshots(page, `contacts-${name}`, { settleMs: 150 });

describe("the list", () => {
  it("finds by name and by phone with one request per pause, and keeps the order across a reload", async () => {
    await start();
    await list().getByRole("link").first().waitFor();
    await clearStandInRequests();
    // Keys arriving faster than the pause, as a quick typist's or a scanner's do.
    await searchBox().evaluate((input, text) => {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      for (let end = 1; end <= text.length; end += 1) {
        setValue.call(input, text.slice(0, end));
        input.dispatchEvent(new Event("input", { bubbles: true }));
      }
    }, "ipek ış");
    await list()
      .getByRole("link", { name: /İpek Işık/ })
      .waitFor();
    await page.waitForTimeout(scaled(400));
    const searches = (await standInCalls("GET", `${shopPath}/contacts`)).filter((r) => r.query.includes("q="));
    assert.equal(searches.length, 1, searches.map((r) => r.query).join(" "));
    assert.match(decodeURIComponent(searches[0].query), /q=ipek\+ış|q=ipek ış/);

    await searchBox().fill("0530 123 45 67");
    await list()
      .getByRole("link", { name: /Şükrü Öztürk/ })
      .waitFor();
    assert.equal(await list().getByRole("link").count(), 1);
    assert.match(await list().getByRole("link").innerText(), /₺12\.450,50 borçlu/);

    await searchBox().fill("");
    await page.getByRole("combobox", { name: "Sırala" }).selectOption("owes");
    assert.equal(await page.evaluate(() => localStorage.getItem("tamrel.contactSort")), "owes");
    // The whole list by debt: the phone search's one row may still show while it loads.
    const [biggestDebtor] = (await api("GET", `${shopPath}/contacts?sort=owes`)).contacts;
    await until(
      async () =>
        (await list().getByRole("link").count()) > 1 &&
        (await list().getByRole("link").first().innerText()).includes(biggestDebtor.name),
      { what: `owes order, ${biggestDebtor.name} first` },
    );
    await clearStandInRequests();
    await page.reload();
    await page.getByRole("heading", { name: "Kişiler", level: 1 }).waitFor();
    assert.equal(await page.getByRole("combobox", { name: "Sırala" }).inputValue(), "owes");
    await until(async () => (await standInCalls("GET", `${shopPath}/contacts`)).length > 0, {
      what: "the list request",
    });
    const first = await waitForStandInCall("GET", `${shopPath}/contacts`, { at: 0 });
    assert.match(first.query, /sort=owes/);
  });

  it("offers a new contact from an empty search and opens the holder of a number typed in another format", async () => {
    await start();
    await searchBox().fill("0532 999 88 77");
    await list().getByText("Bu aramada kişi bulunamadı.").waitFor();
    await list().getByRole("button", { name: '"0532 999 88 77" adıyla yeni kişi' }).click();
    await page.getByRole("heading", { name: "Yeni kişi" }).waitFor();
    assert.equal(await page.getByLabel("Telefon", { exact: true }).inputValue(), "0532 999 88 77");
    await page.getByLabel(/Ad soyad/).pressSequentially("ayşe yıldız");
    assert.equal(await page.getByLabel(/Ad soyad/).inputValue(), "Ayşe Yıldız");
    // Şükrü Öztürk's number in the international form.
    await page.getByLabel("Telefon", { exact: true }).fill("+90 (530) 123 45 67");
    await page.getByLabel("E-posta", { exact: true }).fill("ayse@example.com");
    await page.getByLabel(/Ad soyad/).press("Enter");
    await pane().getByRole("heading", { name: "Şükrü Öztürk" }).waitFor();
    assert.equal(new URL(page.url()).pathname, `/contacts/${seedIds.contactOwes}`);
    await page.getByText("Bu numara Şükrü Öztürk adına kayıtlı").waitFor();
    await page.getByText("yazdığınız diğer bilgiler kaydedilmedi").waitFor();
    const posts = await standInCalls("POST", `${shopPath}/contacts`);
    assert.deepEqual(
      posts.map((p) => p.body),
      [{ name: "Ayşe Yıldız", phone: "+90 (530) 123 45 67", email: "ayse@example.com", nationalId: "" }],
    );
    // The redirect replaced the form's history entry.
    await page.goBack();
    await until(async () => !(await page.getByRole("heading", { name: "Yeni kişi" }).isVisible()), {
      what: "back past the form",
    });
  });
});

describe("editing", () => {
  it("empties the phone, removes and restores the id, sets a new one, with the bodies as typed", async () => {
    await start(`/contacts/${seedIds.contactWithId}/edit`);
    await page.getByRole("heading", { name: "Kişiyi düzenle" }).waitFor();
    assert.equal(await page.getByTestId("national-id").innerText(), "••••••••146");
    assert.equal(await page.getByLabel("Telefon", { exact: true }).inputValue(), "0533 456 78 90");
    await shoot("edit-masked-id");
    await page.getByRole("button", { name: "TC kimlik noyu sil" }).click();
    await page.getByText("Kaydedince TC kimlik no silinecek.").waitFor();
    await page.getByRole("button", { name: "Geri al" }).click();
    await page.getByLabel("Yeni TC kimlik no (değiştirmek için)").fill("1234567890");
    await page.getByText("Geçerli bir TC kimlik no değil.").waitFor();
    assert.equal(await page.getByRole("button", { name: "Kaydet" }).isDisabled(), true);
    await page.getByLabel("Yeni TC kimlik no (değiştirmek için)").fill("123 456 789 50");
    await page.getByLabel("Telefon", { exact: true }).fill("");
    await page.getByRole("button", { name: "Kaydet" }).click();
    await pane().getByRole("heading", { name: "Gülşen Ağaoğlu" }).waitFor();
    let patch = await waitForStandInCall("PATCH", `${shopPath}/contacts/${seedIds.contactWithId}`, { at: 0 });
    assert.deepEqual(patch.body, {
      name: "Gülşen Ağaoğlu",
      phone: "",
      email: "gulsen@example.com",
      nationalId: "123 456 789 50",
    });
    await until(async () => (await page.getByTestId("national-id").innerText()) === "••••••••950", {
      what: "the new tail",
    });

    await clearStandInRequests();
    await open(`/contacts/${seedIds.contactWithId}/edit`);
    await page.getByRole("button", { name: "TC kimlik noyu sil" }).click();
    await page.getByRole("button", { name: "Kaydet" }).click();
    await pane().getByRole("heading", { name: "Gülşen Ağaoğlu" }).waitFor();
    patch = await waitForStandInCall("PATCH", `${shopPath}/contacts/${seedIds.contactWithId}`, { at: 0 });
    assert.deepEqual(patch.body, { name: "Gülşen Ağaoğlu", phone: "", email: "gulsen@example.com", nationalId: null });
    await until(async () => (await page.getByTestId("national-id").count()) === 0, { what: "the reveal to go" });
    await pane().getByText("gulsen@example.com").waitFor();
  });

  it("shows a taken number at the phone field with a way to that contact", async () => {
    await start(`/contacts/${seedIds.contactPlain}/edit`);
    await page.getByLabel("Telefon", { exact: true }).fill("0530 123 45 67");
    await page.getByRole("button", { name: "Kaydet" }).click();
    await page.getByText("Bu numara başka bir kişide kayıtlı.").waitFor();
    assert.equal(await page.locator(".ct-footer-error [role=alert]").count(), 0);
    await page.getByRole("button", { name: "O kişiyi aç" }).click();
    await page.getByRole("button", { name: "Çık, bilgiler silinsin" }).click();
    await pane().getByRole("heading", { name: "Şükrü Öztürk" }).waitFor();
  });

  it("refuses to delete a contact with a balance, deletes a settled one, and hides deletion from staff", async () => {
    await start(`/contacts/${seedIds.contactOwes}/edit`);
    await page.getByRole("button", { name: "Kişiyi sil" }).click();
    await page.getByText("Şükrü Öztürk silinsin mi? Geçmiş tamirleri ve ödemeleri kayıtlarda kalır.").waitFor();
    await page.getByRole("dialog").getByRole("button", { name: "Kişiyi sil" }).click();
    await page.getByText("Bu kişinin hesabında bakiye var; önce tahsil edin ya da ödeyin.").waitFor();
    assert.equal(await page.getByRole("dialog").count(), 0);

    await open(`/contacts/${seedIds.contactPlain}/edit`);
    await page.getByRole("button", { name: "Kişiyi sil" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Kişiyi sil" }).click();
    await page.getByText("Soldan bir kişi seçin ya da yeni kişi ekleyin.").waitFor();
    assert.equal((await standInCalls("DELETE", `${shopPath}/contacts/*`)).length, 2);

    await start(`/contacts/${seedIds.contactPlain}/edit`, { account: seedAccounts.staff });
    await page.getByRole("heading", { name: "Kişiyi düzenle" }).waitFor();
    assert.equal(await page.getByRole("button", { name: "Kişiyi sil" }).count(), 0);
  });
});

describe("the national id", () => {
  it("is fetched only on Göster, once, shown only in place and masked again after leaving", async () => {
    await start(`/contacts/${seedIds.contactWithId}`);
    await pane().getByRole("heading", { name: "Gülşen Ağaoğlu" }).waitFor();
    assert.equal(await page.getByTestId("national-id").innerText(), "••••••••146");
    assert.equal((await standInCalls("GET", `${shopPath}/contacts/*/national-id`)).length, 0);
    await page.getByRole("button", { name: "Göster" }).click();
    await until(async () => (await page.getByTestId("national-id").innerText()) === "10000000146", {
      what: "the number",
    });
    assert.equal(await page.getByRole("button", { name: "Göster" }).count(), 0);
    const reveals = await standInCalls("GET", `${shopPath}/contacts/*/national-id`);
    assert.equal(reveals.length, 1);
    const revealAnswer = answers.find((a) => a.path.endsWith("/national-id"));
    assert.equal(revealAnswer.headers["cache-control"], "no-store");

    await list().getByRole("link").first().click();
    await open(`/contacts/${seedIds.contactWithId}`);
    await pane().getByRole("heading", { name: "Gülşen Ağaoğlu" }).waitFor();
    assert.equal(await page.getByTestId("national-id").innerText(), "••••••••146");

    const elsewhere = answers.filter((a) => !a.path.endsWith("/national-id") && a.text.includes("10000000146"));
    assert.deepEqual(
      elsewhere.map((a) => a.path),
      [],
    );
    const stored = await page.evaluate(
      () => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }) + location.href,
    );
    assert.doesNotMatch(stored, /10000000146/);
    assert.doesNotMatch(await page.content(), /10000000146/);
  });

  it("shows the general error when the answer is not this contact's number", async () => {
    await start(`/contacts/${seedIds.contactWithId}`);
    await armFault({
      method: "GET",
      path: `${shopPath}/contacts/*/national-id`,
      respond: { status: 200, raw: JSON.stringify({ nationalId: "12345678950" }) },
    });
    await page.getByRole("button", { name: "Göster" }).click();
    await page.getByText("Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.").waitFor();
    assert.equal(await page.getByTestId("national-id").innerText(), "••••••••146");
  });
});

describe("payments on account", () => {
  const payments = () => standInCalls("POST", `${shopPath}/contacts/*/payments`);
  const dialog = () => page.getByRole("dialog");

  it("takes a payment and refunds one, the direction being the button pressed", async () => {
    await start(`/contacts/${seedIds.contactOwes}`);
    await page.getByRole("tab", { name: "Hesap hareketleri" }).waitFor();
    await shoot("list-with-ledger");
    await page.getByRole("button", { name: "Ödeme al" }).click();
    assert.equal(await dialog().getByLabel(/Tutar/).inputValue(), "12450,5");
    // All branches in the sidebar: the till is asked for, among the open branches only.
    const tills = dialog().getByRole("radiogroup", { name: "Hangi şubenin kasası?" }).getByRole("radio");
    assert.deepEqual(await tills.allInnerTexts(), ["Merkez", "Kadıköy", "Bornova"]);
    await shoot("payment-dialog");
    await dialog().getByLabel(/Tutar/).fill("100");
    await dialog().getByRole("radio", { name: "Kart" }).click();
    assert.equal(await dialog().getByRole("button", { name: "Ödeme al" }).isDisabled(), true);
    await dialog().getByRole("radio", { name: "Kadıköy" }).click();
    await dialog().getByRole("button", { name: "Ödeme al" }).click();
    await until(async () => (await balance().innerText()) === "₺12.350,50 borçlu", { what: "the new balance" });
    assert.equal(await dialog().count(), 0);
    const [taken] = await payments();
    assert.deepEqual(taken.body, { amount: 10_000, method: "card", direction: "in", branchId: seedIds.teknoKadikoy });
    assert.match(taken.idempotencyKey ?? "", /^[0-9a-f-]{36}$/);
    const first = page.getByTestId("ledger-line").first();
    await until(async () => (await first.innerText()).includes(`Tahsilat · Kart`), { what: "the new ledger line" });
    assert.match(
      await first.innerText(),
      new RegExp(`${minus}₺100[\\s\\S]*Cari · Kadıköy · Ayşe Demir[\\s\\S]*Bakiye: ₺12\\.350,50 borçlu`),
    );

    await clearStandInRequests();
    await open(`/contacts/${seedIds.contactOwed}`);
    await pane().getByRole("heading", { name: "İpek Işık" }).waitFor();
    assert.equal(await balance().innerText(), "₺500 alacaklı");
    await page.getByRole("button", { name: "İade et" }).click();
    assert.equal(await dialog().getByLabel(/Tutar/).inputValue(), "500");
    await dialog().getByRole("radio", { name: "Merkez" }).click();
    await dialog().getByRole("button", { name: "İade et" }).click();
    await until(async () => (await balance().innerText()) === "Borcu yok", { what: "a settled account" });
    assert.equal(await page.getByRole("button", { name: /Ödeme al|İade et/ }).count(), 0);
    const [refund] = await payments();
    assert.deepEqual(refund.body, { amount: 50_000, method: "cash", direction: "out", branchId: seedIds.teknoMerkez });
  });

  it("retries an unanswered payment under the same key and books it once, the account refreshed meanwhile", async () => {
    await start(`/contacts/${seedIds.contactOwes}`, {
      storage: { [`tamrel.activeBranch.${seedIds.teknoShop}`]: seedIds.teknoMerkez },
    });
    await page.getByRole("button", { name: "Ödeme al" }).click();
    // The sidebar's branch takes the money: no question.
    assert.equal(await dialog().getByRole("radiogroup", { name: "Hangi şubenin kasası?" }).count(), 0);
    await dialog().getByLabel(/Tutar/).fill("250");
    await armFault({ method: "POST", path: `${shopPath}/contacts/:id/payments`, holdMs: 16_000 });
    await dialog().getByLabel(/Tutar/).press("Enter");
    await dialog().getByLabel(/Tutar/).press("Enter");
    await dialog()
      .getByText("Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin.")
      .waitFor({ timeout: scaled(20_000) });
    // The payment did land: the balance behind the open dialog shows it.
    await until(async () => (await balance().innerText()) === "₺12.200,50 borçlu", { what: "the refreshed balance" });
    await dialog().getByRole("button", { name: "Ödeme al" }).click();
    await until(async () => (await dialog().count()) === 0, { what: "the dialog to close" });
    const sent = await payments();
    assert.equal(sent.length, 2, "one try and one retry; Enter twice while running sent nothing more");
    assert.equal(sent[0].idempotencyKey, sent[1].idempotencyKey);
    assert.deepEqual(sent[1].body, { amount: 25_000, method: "cash", direction: "in", branchId: seedIds.teknoMerkez });
    assert.equal(await balance().innerText(), "₺12.200,50 borçlu");
    const ledger = await api("GET", `${shopPath}/contacts/${seedIds.contactOwes}/ledger`);
    assert.equal(ledger.entries.filter((e) => e.source === "payment" && e.amount === -25_000).length, 1);
  });

  it("offers only the open branches when the sidebar stands on a locked one, preselects the only one", async () => {
    await api("POST", `${shopPath}/branches/${seedIds.teknoBornova}/close`).catch(() => {});
    await start(`/contacts/${seedIds.contactOwes}`, {
      storage: { [`tamrel.activeBranch.${seedIds.teknoShop}`]: seedIds.teknoDepo },
    });
    // start() resets the stand-in; close Bornova again and reload the shop.
    await api("POST", `${shopPath}/branches/${seedIds.teknoBornova}/close`);
    await page.reload();
    await pane().getByRole("heading", { name: "Şükrü Öztürk" }).waitFor();
    await page.getByRole("button", { name: "Ödeme al" }).click();
    const tills = dialog().getByRole("radiogroup", { name: "Hangi şubenin kasası?" }).getByRole("radio");
    assert.deepEqual(await tills.allInnerTexts(), ["Merkez", "Kadıköy"]);
    await dialog().getByLabel(/Tutar/).fill("100");
    await dialog().getByRole("radio", { name: "Merkez" }).click();
    await dialog().getByRole("button", { name: "Ödeme al" }).click();
    await until(async () => (await dialog().count()) === 0, { what: "the dialog to close" });
    const [paid] = await payments();
    assert.equal(paid.body.branchId, seedIds.teknoMerkez);

    // A shop with one open branch: preselected, nothing asked.
    await api("POST", `${shopPath}/branches/${seedIds.teknoKadikoy}/close`);
    await page.reload();
    await pane().getByRole("heading", { name: "Şükrü Öztürk" }).waitFor();
    await page.getByRole("button", { name: "Ödeme al" }).click();
    assert.equal(await dialog().getByRole("radiogroup", { name: "Hangi şubenin kasası?" }).count(), 0);
    await dialog().getByRole("button", { name: "Ödeme al" }).click();
    await until(async () => (await payments()).length === 2, { what: "the second payment" });
    assert.equal((await payments())[1].body.branchId, seedIds.teknoMerkez);
  });
});

describe("the ledger", () => {
  it("signs amounts, strikes voided payments, and its balances agree line by line across pages", async () => {
    await configureStandIn({ pageSize: 40 });
    await start(`/contacts/${seedIds.contactOwes}`);
    await configureStandIn({ pageSize: 40 });
    await page.reload();
    await page.getByTestId("ledger-line").first().waitFor();
    const lines = page.getByTestId("ledger-line");
    await pane().getByRole("button", { name: "Daha fazla" }).click();
    await until(async () => (await lines.count()) === 80, { what: "two pages" });
    await pane().getByRole("button", { name: "Daha fazla" }).click();
    await until(async () => (await lines.count()) > 80, { what: "three pages" });
    const texts = await lines.allInnerTexts();
    const money = (text) => Number(text.replace(/[₺.]/g, "").replace(",", ".")) * 100;
    const parsed = texts.map((text) => {
      const amount = /([+\u2212])(₺[\d.,]+)/.exec(text);
      const after = /Bakiye: (?:sıfır|(₺[\d.,]+) (borçlu|alacaklı))/.exec(text);
      return {
        text,
        amount: (amount[1] === "+" ? 1 : -1) * money(amount[2]),
        balance: after[1] ? (after[2] === "borçlu" ? 1 : -1) * money(after[1]) : 0,
      };
    });
    assert.equal(parsed[0].balance, 1_245_050, "the newest line's balance is the contact's");
    for (let i = 0; i < parsed.length - 1; i += 1) {
      assert.equal(Math.round(parsed[i].balance - parsed[i + 1].balance), Math.round(parsed[i].amount), parsed[i].text);
    }
    const voided = page.locator("[data-testid=ledger-line]:has(.ct-void-note)");
    assert.ok((await voided.count()) > 0);
    assert.equal(await voided.first().locator(".ct-struck").count(), 2);
    assert.ok(texts.some((t) => t.startsWith("Tahsilat iptali")));
    assert.ok(texts.some((t) => /^Servis #\d+/.test(t)));
  });

  it("voids an own payment with a trimmed reason or none, and staff see no void on another branch's lines", async () => {
    await start(`/contacts/${seedIds.contactSettled}`);
    const line = page
      .getByTestId("ledger-line")
      .filter({ has: page.getByRole("button", { name: "İptal et" }) })
      .first();
    await line.getByRole("button", { name: "İptal et" }).click();
    await line
      .getByText(/tutarındaki hareket iptal edilsin mi\? Kayıt silinmez, üstü çizili kalır ve bakiyeden düşülür\./)
      .waitFor();
    await line.getByLabel("İptal sebebi (isteğe bağlı)").fill("  yanlış giriş  ");
    await line.getByLabel("İptal sebebi (isteğe bağlı)").press("Enter");
    await page
      .getByTestId("ledger-line")
      .first()
      .getByText(/^Tahsilat iptali|^Ödeme iptali/)
      .waitFor();
    let voided = await waitForStandInCall("POST", `${shopPath}/payments/*/void`, { at: 0 });
    assert.deepEqual(voided.body, { reason: "yanlış giriş" });
    await page.getByText("İptal edildi: yanlış giriş").waitFor();

    await clearStandInRequests();
    const next = page
      .getByTestId("ledger-line")
      .filter({ has: page.getByRole("button", { name: "İptal et" }) })
      .first();
    await next.getByRole("button", { name: "İptal et" }).click();
    await next.getByLabel("İptal sebebi (isteğe bağlı)").fill("   ");
    await next.locator("form").getByRole("button", { name: "İptal et" }).click();
    await until(async () => (await standInCalls("POST", `${shopPath}/payments/*/void`)).length === 1, {
      what: "the void",
    });
    voided = await waitForStandInCall("POST", `${shopPath}/payments/*/void`, { at: 0 });
    assert.deepEqual(voided.body, {});

    // Ali works in Kadıköy: only Kadıköy lines offer the void and link their repair.
    await start(`/contacts/${seedIds.contactSettled}`, { account: seedAccounts.staff });
    await page.getByTestId("ledger-line").first().waitFor();
    const all = page.getByTestId("ledger-line");
    const count = await all.count();
    let others = 0;
    for (let i = 0; i < count; i += 1) {
      const text = await all.nth(i).innerText();
      if (text.includes("Kadıköy")) continue;
      others += 1;
      assert.equal(await all.nth(i).getByRole("button", { name: "İptal et" }).count(), 0, text);
      assert.equal(await all.nth(i).getByRole("link").count(), 0, text);
    }
    assert.ok(others > 0);
    assert.ok((await page.locator("[data-testid=ledger-line]:has-text('Kadıköy') a[href^='/repairs/']").count()) > 0);
  });

  it("lists the contact's repairs with only the contact's id", async () => {
    await start(`/contacts/${seedIds.contactOwes}`);
    await page.getByRole("tab", { name: "Tamirler" }).click();
    await until(async () => (await standInCalls("GET", `${shopPath}/repairs`)).length > 0, {
      what: "the repairs request",
    });
    const request = await waitForStandInCall("GET", `${shopPath}/repairs`, { at: 0 });
    assert.deepEqual([...new URLSearchParams(request.query)].sort(), [
      ["contactId", seedIds.contactOwes],
      ["offset", "0"],
    ]);
    const rows = page.locator("[role=tabpanel] a[href^='/repairs/']");
    await rows.first().waitFor();
    assert.match(await rows.first().innerText(), /#\d+/);
    assert.deepEqual(
      await page.getByRole("tab").allInnerTexts(),
      ["Hesap hareketleri", "Tamirler", "Alımlar", "Satışlar"].concat(
        (await page.getByRole("tab", { name: "Cihazlar" }).count()) ? ["Cihazlar"] : [],
      ),
    );
  });
});
