// The signed-in page in a real browser against the stand-in: signing in and out,
// the shop and branch switch with its cache reset, and a session that survives a reload.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { after, before, beforeEach, describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import {
  artifactsDir,
  clearStandInRequests,
  ensureStandIn,
  launchBrowser,
  resetStandIn,
  serveDist,
  standInRequests,
} from "./support.mjs";

let page;
let site;
let standIn;
let browser;

before(async () => {
  standIn = await ensureStandIn();
  site = await serveDist();
  browser = await launchBrowser();
  page = browser.context.pages()[0] ?? (await browser.context.newPage());
  page.on("pageerror", (error) => console.error("page error:", error.message));
});

after(async () => {
  await browser?.close();
  await site?.close();
  await standIn?.close();
});

beforeEach(async () => {
  await resetStandIn();
  await browser.context.clearCookies();
  await page.goto(site.url);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
});

async function signIn(account = seedAccounts.demo) {
  await page.getByLabel("E-posta").fill(account.email);
  await page.getByLabel("Şifre").fill(account.password);
  await page.getByRole("button", { name: "Giriş yap" }).click();
}

const shopName = () => page.getByTestId("shop-name");

/** Waits until the stand-in has seen a request that matches. */
async function waitForRequest(match, what) {
  for (let i = 0; i < 100; i += 1) {
    const found = (await standInRequests()).find(match);
    if (found) return found;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail(`no request: ${what}`);
}

describe("signing in and out", () => {
  it("signs in, shows the shop, and signs out again", async () => {
    await signIn();
    await shopName().getByText("Tekno GSM").waitFor();
    await page.getByTestId("team").getByText("Ali Kaya").waitFor();
    await mkdir(artifactsDir, { recursive: true });
    await page.screenshot({ path: join(artifactsDir, "signed-in.png") });

    await page.getByRole("button", { name: "Çıkış yap" }).click();
    await page.getByRole("button", { name: "Giriş yap" }).waitFor();
    const leftover = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.includes("auth-token")));
    assert.deepEqual(leftover, []);
  });

  it("shows the service's message for a wrong password", async () => {
    await signIn({ email: seedAccounts.demo.email, password: "yanlis-sifre" });
    await page.getByRole("alert").getByText("E-posta ya da şifre hatalı.").waitFor();
  });

  it("keeps the session over a reload", async () => {
    await signIn();
    await shopName().getByText("Tekno GSM").waitFor();
    await page.reload();
    await shopName().getByText("Tekno GSM").waitFor();
    assert.equal(await page.getByRole("button", { name: "Giriş yap" }).count(), 0);
  });
});

describe("switching shop and branch", () => {
  it("loads the shop's answers afresh with the new branch header", async () => {
    await signIn();
    await page.getByTestId("team").getByText("Ali Kaya").waitFor();
    const members = `/v1/shops/${seedIds.teknoShop}/members`;
    const first = await waitForRequest((r) => r.path === members, "first member list");
    assert.equal(first.branchId, null);
    assert.equal(first.desktopVersion, "0.1.2");

    await clearStandInRequests();
    await page.getByLabel("Şube").selectOption({ label: "Kadıköy" });
    await shopName().getByText("Tekno GSM · Kadıköy").waitFor();
    await waitForRequest((r) => r.path === members && r.branchId === seedIds.teknoKadikoy, "member list for Kadıköy");

    await clearStandInRequests();
    await page.getByLabel("İşletme değiştir").selectOption({ label: "Mavi İletişim" });
    await shopName().getByText("Mavi İletişim").waitFor();
    const mavi = await waitForRequest((r) => r.path === `/v1/shops/${seedIds.maviShop}/members`, "Mavi's member list");
    assert.equal(mavi.branchId, null, "a single-branch shop sends no branch");
    assert.equal(await page.getByLabel("Şube").count(), 0);

    await page.reload();
    await shopName().getByText("Mavi İletişim").waitFor();
    await page.getByLabel("İşletme değiştir").selectOption({ label: "Tekno GSM" });
    await shopName().getByText("Tekno GSM · Kadıköy").waitFor();
  });
});
