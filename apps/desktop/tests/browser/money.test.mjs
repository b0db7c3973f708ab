// The till's income and expense screen against the stand-in: tabs, month headers
// across pages, the new-entry dialog and its bodies, voids, staff's view, and the
// retried save that must never book the same money twice.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import {
  armFault,
  artifactsDir,
  browserSuite,
  callApi,
  freshSignIn,
  scaled,
  screenshots,
  standInCalls,
  tokenOf,
  until,
  waitForStandInCall,
} from "./support.mjs";

let site;
let page;
const base = `/v1/shops/${seedIds.teknoShop}/money-entries`;
const networkText = "Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin.";
const firstRecordedText =
  "Bu işlem ilk denemede kaydedilmiş; sonradan yaptığınız değişiklik kaydedilmedi. Kaydın son hâli ekranda.";
const istanbulToday = () => new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Istanbul" }).format(new Date());

// A loaded test machine answers slowly; the waits stay bounded but roomier.
browserSuite({ timeout: 20_000, ready: (suite) => ({ site, page } = suite) });

const dialog = () => page.getByRole("dialog", { name: "Gelir / Gider" });
const rows = () => page.locator(".money-row");

async function openMoney(account = seedAccounts.demo, path = "/money", settings) {
  await freshSignIn(page, site.url, account, path, { settings });
  await page.locator("[data-screen='/money']").waitFor();
}

/** Fills the dialog: branch, kind, amount, category chip and note. */
async function fillEntry({ branch = "Merkez", kind, amount, category, note }) {
  const form = dialog();
  await form.waitFor();
  if (branch) await form.getByRole("radio", { name: branch }).click();
  if (kind) await form.getByRole("radio", { name: kind }).click();
  await form.getByLabel("Tutar").fill(amount);
  if (category) await form.getByRole("button", { name: category, exact: true }).click();
  if (note !== undefined) await form.getByLabel("Not").fill(note);
}

async function storedWithNote(note) {
  const token = await tokenOf(seedAccounts.demo);
  const found = [];
  for (let offset = 0; offset !== null;) {
    const { body } = await callApi(token, "GET", `${base}?offset=${offset}`);
    found.push(...body.entries.filter((e) => e.note === note));
    offset = body.next ?? null;
  }
  return found;
}

describe("money screen", () => {
  it("takes the tab from the address, heads each month once across pages, opens the form on Ctrl+N without locked branches", async () => {
    await openMoney(seedAccounts.demo, "/money?kind=expense", { pageSize: 25 });
    assert.equal(await page.getByRole("tab", { name: "Gider" }).getAttribute("aria-selected"), "true");
    await rows().first().waitFor();
    for (let i = 0; i < 3; i += 1) {
      const before = await rows().count();
      await page.getByRole("button", { name: "Daha fazla" }).click();
      await until(async () => (await rows().count()) > before, { what: "another page" });
    }
    const months = await page.locator(".money-month").evaluateAll((els) => els.map((el) => el.dataset.month));
    const rowMonths = await page
      .locator(".money-month, .money-row")
      .evaluateAll((els) => els.map((el) => el.dataset.month ?? "row"));
    assert.equal(new Set(months).size, months.length, "a month is headed once");
    assert.deepEqual([...months].sort().reverse(), months);
    assert.equal(rowMonths[0] !== "row", true);
    assert.ok((await page.locator(".money-row-amount").allTextContents()).every((text) => text.startsWith("\u2212")));
    const lists = await standInCalls("GET", "/v1/shops/:shopId/money-entries");
    assert.ok(lists.every((r) => r.query.includes("kind=expense") && r.query.includes("sort=newest")));
    assert.deepEqual(lists.map((r) => new URLSearchParams(r.query).get("offset")).slice(-4), ["0", "25", "50", "75"]);

    await page.getByRole("combobox", { name: "Sıralama" }).selectOption("amountDesc");
    await until(async () => (await page.locator(".money-month").count()) === 0, { what: "no month headers by amount" });

    await page.locator("body").click();
    await page.keyboard.press("Control+n");
    await dialog().waitFor();
    const branches = await dialog()
      .getByRole("radiogroup", { name: "Hangi şube?" })
      .getByRole("radio")
      .allTextContents();
    assert.deepEqual(branches, ["Merkez", "Kadıköy", "Bornova"]);
    assert.equal(await dialog().getByRole("button", { name: "Kaydet" }).isDisabled(), true);
    await dialog().getByLabel("Tutar").fill("abc");
    await dialog().getByText("Geçerli bir tutar girin.").waitFor();
    await dialog().getByText("Tutar ve kategori gerekli.").waitFor();
    await page.screenshot({ path: join(artifactsDir, "money-form-light.png") });
  });

  it("saves an income from the expense tab, shows it at once, then voids it; a second void is already_voided", async () => {
    await openMoney(seedAccounts.demo, "/money?kind=expense");
    await rows().first().waitFor();
    await page.getByRole("button", { name: "+ Gider ekle" }).click();
    await fillEntry({
      kind: "Gelir",
      amount: "1.250,75",
      category: "Hat/Operatör primi",
      note: "Turkcell primi – Mart",
    });
    // The refreshed list arrives late: the detail shows the saved entry meanwhile.
    await armFault({ method: "GET", path: "/v1/shops/:shopId/money-entries", holdMs: 2500, times: 3 });
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await page.waitForURL(/\/money\/[0-9a-f-]{36}$/);
    const detail = page.locator(".money-detail");
    await detail.getByText("+₺1.250,75").waitFor({ timeout: scaled(1500) });
    assert.equal(await page.getByText("Bu kayıt listede yok.", { exact: false }).count(), 0);
    assert.equal(await page.getByRole("tab", { name: "Gelir" }).getAttribute("aria-selected"), "true");
    const post = await waitForStandInCall("POST", "/v1/shops/:shopId/money-entries", { at: 0 });
    assert.deepEqual(post.body, {
      branchId: seedIds.teknoMerkez,
      kind: "income",
      category: "line",
      amount: 125_075,
      method: "cash",
      occurredOn: istanbulToday(),
      note: "Turkcell primi – Mart",
    });
    assert.match(post.idempotencyKey, /^[0-9a-f-]{36}$/);
    await page.locator(`.money-row[aria-current='true']`).waitFor();
    await screenshots(page, "money-list-detail");

    await detail.getByRole("button", { name: "İptal et" }).click();
    assert.equal(await detail.getByRole("button", { name: "Kaydı iptal et" }).isDisabled(), true);
    await detail.getByLabel("İptal sebebi").fill("  Yanlış şube  ");
    await detail.getByRole("button", { name: "Kaydı iptal et" }).click();
    await detail.getByText("İptal edildi").waitFor();
    await detail.getByText("Yanlış şube").waitFor();
    assert.equal(await detail.getByRole("button", { name: "İptal et" }).count(), 0);
    const voidCall = await waitForStandInCall("POST", "/v1/shops/:shopId/money-entries/:id/void", { at: 0 });
    assert.deepEqual(voidCall.body, { reason: "Yanlış şube" });

    // Another entry voided elsewhere while this screen still shows it open.
    const other = rows().nth(1);
    await other.click();
    const otherId = (await page.url()).split("/").pop();
    await callApi(await tokenOf(seedAccounts.demo), "POST", `${base}/${otherId}/void`, {
      reason: "Başka bilgisayardan",
    });
    await detail.getByRole("button", { name: "İptal et" }).click();
    await detail.getByLabel("İptal sebebi").fill("Mükerrer");
    await detail.getByRole("button", { name: "Kaydı iptal et" }).click();
    await detail.getByRole("alert").getByText("Bu kayıt zaten iptal edilmiş.").waitFor();
  });

  it("shows an id the current tab hides as not in the list", async () => {
    await openMoney();
    const token = await tokenOf(seedAccounts.demo);
    const { body } = await callApi(token, "GET", `${base}?kind=income`);
    await page.goto(`${site.url}/money/${body.entries[0].id}?kind=expense`);
    await page.getByText("Bu kayıt listede yok. Filtreyi değiştirip tekrar seçin.").waitFor();
  });

  it("staff see their own entries of today, their own empty texts and no branch choice", async () => {
    await openMoney(seedAccounts.staff);
    await until(async () => (await rows().count()) === 3, { what: "the staff member's three entries" });
    await page.getByRole("tab", { name: "Gider" }).click();
    await page.getByRole("combobox", { name: "Kategori" }).selectOption("rent");
    await page.getByText("Bugün girdiğiniz bu kategoride kayıt yok.").waitFor();
    await page.getByRole("combobox", { name: "Kategori" }).selectOption("__all__");
    await until(async () => (await rows().count()) === 1, { what: "the staff member's one expense" });
    await page.getByRole("button", { name: "+ Gider ekle" }).click();
    await dialog().waitFor();
    assert.equal(await dialog().getByRole("radiogroup", { name: "Hangi şube?" }).count(), 0);
    await fillEntry({ branch: null, amount: "45", category: "Yemek/Çay", note: "Kadıköy çay" });
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await page.waitForURL(/\/money\/[0-9a-f-]{36}$/);
    const post = await waitForStandInCall("POST", "/v1/shops/:shopId/money-entries", { at: 0 });
    assert.equal(post.body.branchId, seedIds.teknoKadikoy);
    await until(async () => (await rows().count()) === 2, { what: "the new expense in the list" });
  });
});

/** Presses "Kaydet" with the answer lost after the entry is stored: the network text shows. */
async function loseAnswers() {
  await armFault({ method: "POST", path: "/v1/shops/:shopId/money-entries", after: "drop" });
  await dialog().getByRole("button", { name: "Kaydet" }).click();
  await dialog().getByRole("alert").getByText(networkText).waitFor();
}

describe("a save whose answer is lost", () => {
  it("retried under the same key makes exactly one entry, and the list shows it after the failure", async () => {
    await openMoney();
    await page.getByRole("button", { name: "+ Gider ekle" }).click();
    await fillEntry({ amount: "300", category: "Kargo", note: "kargo-kayip-yanit" });
    await loseAnswers();
    // The list behind the dialog was loaded again: the entry did land.
    await page.locator(".money-row", { hasText: "kargo-kayip-yanit" }).waitFor();
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await page.waitForURL(/\/money\/[0-9a-f-]{36}$/);
    const posts = await standInCalls("POST", "/v1/shops/:shopId/money-entries");
    assert.equal(posts.length, 2, "one press, one retry: the browser sent nothing of its own");
    assert.equal(new Set(posts.map((p) => p.idempotencyKey)).size, 1);
    assert.equal((await storedWithNote("kargo-kayip-yanit")).length, 1);
  });

  it("a body corrected after a lost answer opens the entry as first recorded and says so; after a plain failure it saves once", async () => {
    await openMoney();
    await page.getByRole("button", { name: "+ Gider ekle" }).click();
    await fillEntry({ amount: "300", category: "Kargo", note: "kargo-duzeltilen" });
    await loseAnswers();
    await dialog().getByLabel("Tutar").fill("350");
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await page.getByText(firstRecordedText).waitFor();
    await page.waitForURL(/\/money\/[0-9a-f-]{36}$/);
    assert.equal(await dialog().count(), 0);
    const stored = await storedWithNote("kargo-duzeltilen");
    assert.deepEqual(
      stored.map((e) => e.amount),
      [30_000],
    );
    assert.ok(page.url().endsWith(`/money/${stored[0].id}`), "the recorded entry is the one shown");
    await page.locator(`.money-detail[data-entry='${stored[0].id}']`).getByText("₺300").first().waitFor();
    assert.equal(await page.locator(".money-row", { hasText: "kargo-duzeltilen" }).count(), 1);

    // Nothing applied (a 500 answered before the work): the corrected body goes through once.
    await page.getByRole("button", { name: "+ Gider ekle" }).click();
    await fillEntry({ amount: "120", category: "Temizlik", note: "temizlik-500" });
    await armFault({
      method: "POST",
      path: "/v1/shops/:shopId/money-entries",
      respond: { status: 500, code: "internal" },
    });
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await dialog().getByRole("alert").getByText("Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.").waitFor();
    await dialog().getByLabel("Tutar").fill("125");
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    await page.waitForURL(/\/money\/[0-9a-f-]{36}$/);
    const posts = (await standInCalls("POST", "/v1/shops/:shopId/money-entries")).filter(
      (r) => r.body.note === "temizlik-500",
    );
    assert.equal(posts.length, 2);
    assert.equal(posts[0].idempotencyKey, posts[1].idempotencyKey);
    assert.deepEqual(
      (await storedWithNote("temizlik-500")).map((e) => e.amount),
      [12_500],
    );
    await page.emulateMedia({ colorScheme: "dark" });
    await page.getByRole("button", { name: "+ Gider ekle" }).click();
    await dialog().waitFor();
    await page.screenshot({ path: join(artifactsDir, "money-form-dark.png") });
    await page.emulateMedia({ colorScheme: "light" });
    // A new opening makes a new key.
    await fillEntry({ amount: "10", category: "Kargo", note: "yeni-anahtar" });
    await dialog().getByRole("button", { name: "Kaydet" }).click();
    const last = await until(
      async () =>
        (await standInCalls("POST", "/v1/shops/:shopId/money-entries")).find((r) => r.body.note === "yeni-anahtar"),
      { what: "the new opening's save" },
    );
    assert.notEqual(last.idempotencyKey, posts[0].idempotencyKey);
  });
});
