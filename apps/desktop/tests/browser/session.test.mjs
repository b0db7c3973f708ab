// The signed-in page in a real browser against the stand-in: signing in and out,
// the shop and branch switch with its cache reset, and a session that survives a reload.
import assert from "node:assert/strict";
import { join } from "node:path";
import { beforeEach, describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import {
  artifactsDir,
  browserSuite,
  clearStandInRequests,
  resetStandIn,
  signIn as signInAs,
  standInRequests,
  until,
} from "./support.mjs";

let page;
let site;
browserSuite({ ready: (suite) => ({ site, page } = suite) });

beforeEach(async () => {
  await page.goto("about:blank");
  await resetStandIn();
  await page.goto(site.url);
  await page.evaluate(() => localStorage.clear());
  // Whatever the last test's page still sent is not this test's business.
  await page.goto("about:blank");
  await clearStandInRequests();
  await page.goto(site.url);
});

const signIn = (account = seedAccounts.demo) => signInAs(page, account, { waitForFrame: false });

const shopSelect = () => page.getByLabel("İşletme değiştir");
const branchSelect = () => page.getByRole("combobox", { name: /^Şube/ });

/** Waits until the signed-in frame shows the given shop. */
async function shownShop(shopId) {
  await shopSelect().waitFor();
  await until(async () => (await shopSelect().inputValue()) === shopId, { timeout: 5_000, what: `shop ${shopId}` });
}

/** Waits until the stand-in has seen a request that matches. */
function waitForRequest(match, what) {
  return until(async () => (await standInRequests()).find(match), { timeout: 5_000, what: `a request: ${what}` });
}

/** What the query cache does when the window regains focus: fetch its queries again. */
async function refocus() {
  await page.evaluate(() => window.dispatchEvent(new Event("visibilitychange")));
}

describe("signing in and out", () => {
  it("signs in, shows the shop, and signs out again", async () => {
    await signIn();
    await shownShop(seedIds.teknoShop);
    await page.getByTestId("user-email").getByText(seedAccounts.demo.email).waitFor();
    await page.screenshot({ path: join(artifactsDir, "signed-in.png") });

    await page.getByRole("button", { name: "Çıkış yap" }).click();
    await page.getByRole("button", { name: "Giriş yap" }).waitFor();
    const leftover = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.includes("auth-token")));
    assert.deepEqual(leftover, []);
  });

  it("shows the service's message for a wrong password", async () => {
    await signIn({ email: seedAccounts.demo.email, password: "yanlis-sifre" });
    await page.getByText("E-posta ya da şifre hatalı.").waitFor();
  });

  it("keeps the session over a reload", async () => {
    await signIn();
    await shownShop(seedIds.teknoShop);
    await page.reload();
    await shownShop(seedIds.teknoShop);
    assert.equal(await page.getByRole("button", { name: "Giriş yap" }).count(), 0);
  });
});

describe("switching shop and branch", () => {
  it("sends the chosen branch at once, none in a single-branch shop, and remembers both", async () => {
    await signIn();
    await shownShop(seedIds.teknoShop);
    const me = await waitForRequest((r) => r.path === "/v1/me", "me");
    assert.deepEqual([me.branchId, me.desktopVersion, me.authorized], [null, "0.1.2", true]);

    await branchSelect().selectOption({ label: "Kadıköy" });
    await clearStandInRequests();
    await refocus();
    await waitForRequest((r) => r.path === "/v1/me" && r.branchId === seedIds.teknoKadikoy, "me with Kadıköy's header");

    await shopSelect().selectOption({ label: "Mavi İletişim" });
    await shownShop(seedIds.maviShop);
    assert.equal(await branchSelect().count(), 0, "a single-branch shop offers no branch choice");
    await clearStandInRequests();
    await refocus();
    const single = await waitForRequest((r) => r.path === "/v1/me", "me in Mavi İletişim");
    assert.equal(single.branchId, null, "a single-branch shop sends no branch");

    await page.reload();
    await shownShop(seedIds.maviShop);
    await shopSelect().selectOption({ label: "Tekno GSM" });
    await shownShop(seedIds.teknoShop);
    assert.equal(await branchSelect().inputValue(), seedIds.teknoKadikoy);
  });
});
