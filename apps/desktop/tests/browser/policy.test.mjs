// The page under the policy the shell sends: start-up, the lazily loaded chunks and
// the signed-in frame break none of it, and what it forbids is blocked and reported.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts } from "../../../../tools/dev-api/lib/state.mjs";
import { browserSuite, resetStandIn, signIn, until } from "./support.mjs";

let site;
let browser;
let page;
browserSuite({
  ready: async (suite) => {
    ({ site, browser, page } = suite);
    await resetStandIn();
  },
});

describe("the page policy", () => {
  it("comes with the page and lets start-up, the chunks and the frame run", async () => {
    const answer = await page.goto(site.url);
    assert.equal(answer.headers()["content-security-policy"], site.policy);
    assert.match(site.policy, /^default-src 'self'; .*; script-src 'self' 'sha256-[A-Za-z0-9+/]{43}='$/);
    await page.getByRole("link", { name: "Hesap oluştur" }).click();
    await page.getByLabel("Soyad").waitFor();
    await page.goto(site.url);
    await signIn(page, seedAccounts.demo);
    await page.getByRole("button", { name: "Çıkış yap" }).click();
    await page.getByRole("button", { name: "Giriş yap" }).waitFor();
    assert.deepEqual(browser.takeViolations(), []);
  });

  it("blocks and reports an inline script and a foreign connection", async () => {
    await page.goto(site.url);
    const ran = await page.evaluate(async () => {
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true";
      document.head.append(script);
      await fetch("https://elsewhere.invalid/").catch(() => {});
      return Boolean(window.__inlineRan);
    });
    assert.equal(ran, false);
    const seen = await until(() => (browser.violations.length >= 2 ? browser.takeViolations() : null), {
      what: "two policy reports",
    });
    assert.deepEqual(seen.map((v) => v.directive).sort(), ["connect-src", "script-src-elem"]);
  });
});
