// Answers of another shape than the page expects: the call fails with the general
// text and the screen stays usable, never a crash deep inside it.
import { describe, it } from "node:test";
import { seedAccounts } from "../../../../tools/dev-api/lib/state.mjs";
import { armFault, browserSuite, resetStandIn, signIn } from "./support.mjs";

const internalText = "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.";

let site;
let page;
browserSuite({ ready: (suite) => ({ site, page } = suite) });

describe("a malformed answer", () => {
  for (const [what, path, raw] of [
    ["the user's memberships", "/v1/me", JSON.stringify({ user: { id: 1 }, memberships: "none" })],
    ["the shop", "/v1/shops/:shopId", JSON.stringify({ shop: { id: "x" }, branches: null })],
    ["a body that is not JSON", "/v1/shops/:shopId", "<html>ok</html>"],
  ]) {
    it(`of ${what} shows the general text and recovers on retry`, async () => {
      await resetStandIn();
      await page.goto(site.url);
      await page.evaluate(() => localStorage.clear());
      await page.goto(site.url);
      // The query retries once by itself; both tries meet the fault.
      await armFault({ method: "GET", path, times: 2, respond: { status: 200, raw } });
      await signIn(page, seedAccounts.demo, { waitForFrame: false });
      await page.getByRole("alert").getByText(internalText, { exact: true }).waitFor();
      await page.getByRole("button", { name: "Tekrar dene" }).click();
      await page.locator("aside.frame-sidebar").getByRole("link", { name: "Özet" }).waitFor();
      await page.getByRole("button", { name: "Çıkış yap" }).click();
      await page.getByRole("button", { name: "Giriş yap" }).waitFor();
    });
  }
});
