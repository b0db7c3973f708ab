// Home summary and analytics against the stand-in: what owners, staff and managers
// see, the links, the summary refreshed by a money entry, range switching and its
// memory, and screenshots of both screens.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import { armFault, browserSuite, callApi, freshSignIn, screenshots, standInCalls, tokenOf, until } from "./support.mjs";

let site;
let page;
// A loaded test machine answers slowly; the waits stay bounded but roomier.
browserSuite({ timeout: 20_000, viewport: { width: 1280, height: 1100 }, ready: (suite) => ({ site, page } = suite) });

const money = (kurus) => {
  const abs = Math.abs(kurus);
  const lira = String(Math.floor(abs / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, ".");
  const k = abs % 100;
  return `₺${kurus < 0 ? "-" : ""}${lira}${k ? "," + String(k).padStart(2, "0") : ""}`;
};
const hero = () => page.getByRole("region", { name: "Son 30 gün net kâr" });
const sidebarLink = (name) => page.locator("aside.frame-sidebar").getByRole("link", { name, exact: true });

const shots = (name) => screenshots(page, name, { fullPage: true });

/** The due lists as the summary gives them: rows, the "see all" link, or the empty text. */
async function checkDueLists(summary) {
  for (const [kind, title, empty] of [
    ["overdue", "Gecikenler", "Geciken tamir yok."],
    ["today", "Bugün teslim", "Bugün teslim edilecek tamir yok."],
  ]) {
    const card = page
      .locator(".home-due-card")
      .filter({ has: page.getByRole("heading", { name: new RegExp(`^${title}`) }) });
    const due = summary[kind];
    if (due.repairs.length === 0) {
      await card.getByText(empty).waitFor();
    } else {
      await until(async () => (await card.locator("a.rp-row").count()) === due.repairs.length, {
        what: `${kind} rows`,
      });
      assert.equal(await card.locator("a.rp-row").first().getAttribute("href"), `/repairs/${due.repairs[0].id}`);
    }
    const all = card.getByRole("link", { name: `Tümünü gör (${due.count})` });
    if (due.count > due.repairs.length) assert.equal(await all.getAttribute("href"), `/repairs?due=${kind}`);
    else assert.equal(await all.count(), 0);
  }
}

async function summaryOf(account) {
  return (await callApi(await tokenOf(account), "GET", `/v1/shops/${seedIds.teknoShop}/summary`)).body;
}

describe("home", () => {
  it("shows an owner the figures, the trend and sparkline, links them, and moves with a new expense", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo);
    const summary = await summaryOf(seedAccounts.demo);
    const { finances, trade } = summary;
    await hero().getByText(money(finances.netProfit30), { exact: true }).waitFor();
    await hero().getByRole("img", { name: "Son 30 gün net kâr" }).waitFor();
    await hero().locator("[data-trend]").waitFor();
    for (const label of ["Cihaz kârı", "Ürün kârı", "Tamir kârı", "Diğer gelirler ›", "Giderler ›"])
      await hero().getByText(label).waitFor();
    await page.getByRole("link", { name: `Bugün satış ${money(trade.sold)}` }).waitFor();
    assert.equal(await page.getByRole("link", { name: /^Bugün satış/ }).getAttribute("href"), "/deals/sale");
    assert.equal(await page.getByRole("link", { name: /^Bugün alış/ }).getAttribute("href"), "/deals/purchase");
    assert.equal(await page.getByRole("link", { name: /^Gecikenler/ }).getAttribute("href"), "/repairs?due=overdue");
    await page.getByText("Toplam etiket değeri").waitFor();
    await checkDueLists(summary);
    await shots("home-all-modules");

    await hero()
      .getByRole("link", { name: /Giderler/ })
      .click();
    await page.waitForURL(/\/money\?kind=expense$/);
    assert.equal(await page.getByRole("tab", { name: "Gider" }).getAttribute("aria-selected"), "true");
    await page.getByRole("button", { name: "+ Gider ekle" }).click();
    const form = page.getByRole("dialog", { name: "Gelir / Gider" });
    await form.getByRole("radio", { name: "Merkez" }).click();
    await form.getByLabel("Tutar").fill("1.000");
    await form.getByRole("button", { name: "Kira", exact: true }).click();
    await form.getByRole("button", { name: "Kaydet" }).click();
    await page.waitForURL(/\/money\/[0-9a-f-]{36}$/);
    const before = (await standInCalls("GET", "/v1/shops/:shopId/summary")).length;
    await sidebarLink("Özet").click();
    await hero()
      .getByText(money(finances.netProfit30 - 100_000), { exact: true })
      .waitFor();
    await hero()
      .getByText(`\u2212${money(finances.expenses30 + 100_000)}`)
      .waitFor();
    assert.ok((await standInCalls("GET", "/v1/shops/:shopId/summary")).length > before);
  });

  it("gives staff no finances and never asks for the daily nets; analytics sends them home", async () => {
    await freshSignIn(page, site.url, seedAccounts.staff);
    await page.getByRole("link", { name: /^Açık tamir/ }).waitFor();
    await checkDueLists(await summaryOf(seedAccounts.staff));
    assert.equal(await hero().count(), 0);
    assert.equal(await page.getByText("Bugün satış").count(), 0);
    assert.equal((await standInCalls("GET", "/v1/shops/:shopId/analytics")).length, 0);
    await page.goto(site.url + "/analytics");
    await page.waitForURL(`${site.url}/`);
    assert.equal((await standInCalls("GET", "/v1/shops/:shopId/analytics/report")).length, 0);
  });

  it("with only repairs on: repair profit alone, no trade tiles and no stock card", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo);
    await page
      .locator("label.frame-select")
      .filter({ has: page.locator(".frame-select-label", { hasText: /^İşletme değiştir$/ }) })
      .locator("select")
      .selectOption({ label: "Mavi İletişim" });
    // Tekno's hero also reads "Tamir kârı": wait until Mavi's own summary was asked for.
    await until(async () => (await standInCalls("GET", `/v1/shops/${seedIds.maviShop}/summary`)).length > 0, {
      what: "Mavi İletişim's summary",
    });
    await hero().getByText("Tamir kârı").waitFor();
    assert.equal(await hero().getByText("Cihaz kârı").count(), 0);
    assert.equal(await page.getByText("Bugün satış").count(), 0);
    assert.equal(await page.getByText("Stok", { exact: true }).count(), 0);
    await shots("home-repairs-only");
  });
});

describe("analytics", () => {
  it("switches ranges keeping the old answer dimmed, ends the year with a dashed month, and remembers the range", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo);
    await sidebarLink("Analiz").click();
    const grid = page.locator(".an-grid");
    await page.locator(".an-grid[data-range='30d']").waitFor();
    assert.equal(await page.getByRole("tab", { name: "30 gün" }).getAttribute("aria-selected"), "true");
    await page.getByText("Son 30 gün, günlük").first().waitFor();
    await page.getByRole("button", { name: "Excel'e aktar" }).waitFor();
    await shots("analytics-30d");

    await armFault({ method: "GET", path: "/v1/shops/:shopId/analytics/report", holdMs: 1500, when: "before" });
    await page.getByRole("tab", { name: "1 yıl" }).click();
    await until(async () => (await grid.getAttribute("style"))?.includes("opacity: 0.5"), {
      what: "the dimmed old answer",
    });
    assert.equal(await grid.getAttribute("data-range"), "30d");
    await page.locator(".an-grid[data-range='12m']").waitFor();
    assert.match(await grid.getAttribute("style"), /opacity: 1/);
    await page.locator("[data-card='profit'] .chart-dashed").waitFor();
    assert.equal(
      await page.locator("[data-card='profit'] .chart-axis span").last().textContent(),
      "Bu ay · devam ediyor",
    );
    await page.getByText("Son 1 yıl, aylık").first().waitFor();
    await shots("analytics-1y");

    await sidebarLink("Özet").click();
    await hero().waitFor();
    await sidebarLink("Analiz").click();
    await page.locator(".an-grid[data-range='12m']").waitFor();
    assert.equal(await page.getByRole("tab", { name: "1 yıl" }).getAttribute("aria-selected"), "true");
    const ranges = (await standInCalls("GET", "/v1/shops/:shopId/analytics/report")).map((r) =>
      new URLSearchParams(r.query).get("range"),
    );
    assert.deepEqual([...new Set(ranges)], ["30d", "12m"]);
  });

  it("gives a manager the report without the export button", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo);
    const owner = await tokenOf(seedAccounts.demo);
    const { body } = await callApi(owner, "GET", `/v1/shops/${seedIds.teknoShop}/members`);
    const ali = body.members.find((m) => m.userId === seedIds.staffUser || m.email === seedAccounts.staff.email);
    assert.ok(ali, "the staff member's membership");
    const promoted = await callApi(owner, "PATCH", `/v1/shops/${seedIds.teknoShop}/members/${ali.id}`, {
      role: "manager",
    });
    assert.equal(promoted.status, 200);
    await page.getByRole("button", { name: "Çıkış yap" }).click();
    await page.getByLabel("E-posta").fill(seedAccounts.staff.email);
    await page.getByLabel("Şifre").fill(seedAccounts.staff.password);
    await page.getByRole("button", { name: "Giriş yap" }).click();
    await sidebarLink("Analiz").click();
    await page.locator(".an-grid").waitFor();
    assert.equal(await page.getByRole("button", { name: "Excel'e aktar" }).count(), 0);
    // One branch seen: no branch comparison.
    assert.equal(await page.locator("[data-card='branches']").count(), 0);
  });
});
