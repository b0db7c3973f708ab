// Every screen judged by axe-core's WCAG 2.1 A and AA rules, in the light and the dark
// scheme: the sign-in form, each sidebar screen, the open-record panes, the step forms
// and the main dialogs. Every violation is printed; a serious or critical one fails.
// One browser and one sign-in for all of them: each screen is loaded at its address and
// judged once the page's requests have come back.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { before, describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import { productSeed } from "../../../../tools/dev-api/routes/products.mjs";
import { ownModelSeedId } from "../../../../tools/dev-api/routes/models.mjs";
import { dealSeed, deviceSeed } from "../../../../tools/dev-api/routes/stock.mjs";
import { apiAs, browserSuite, resetStandIn, signIn, until } from "./support.mjs";

const axeSource = await readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const RULES = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];
const BLOCKING = new Set(["serious", "critical"]);

let site;
let page;
const suite = browserSuite({
  timeout: 30_000,
  viewport: { width: 1280, height: 800 },
  ready: () => ({ site, page } = suite),
});
const api = apiAs(seedAccounts.demo, `/v1/shops/${seedIds.teknoShop}`);

/** Every request the page started has come back and nothing shows as loading. */
async function settled() {
  await until(
    () =>
      page.evaluate(
        () =>
          !document.querySelector('[aria-busy="true"]') && (document.querySelector("main, form")?.textContent ?? ""),
      ),
    { what: "the screen to settle", timeout: 30_000 },
  );
}

/** axe's violations on the page as it stands, in one scheme. */
async function violationsIn(scheme) {
  await page.emulateMedia({ colorScheme: scheme });
  await until(() => page.evaluate((s) => document.documentElement.dataset.theme === s, scheme), { what: scheme });
  await page.evaluate(() => document.fonts.ready);
  // Through the driver, not a script element: the page policy admits no inline script.
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  return page.evaluate(async (tags) => {
    const result = await window.axe.run(document, {
      runOnly: { type: "tag", values: tags },
      resultTypes: ["violations"],
    });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      nodes: v.nodes.map((n) => ({
        target: n.target.join(" "),
        summary: n.failureSummary.split("\n").slice(1).join(" "),
      })),
    }));
  }, RULES);
}

const found = [];

/** Judges the page in both schemes, records and prints what axe finds. */
async function judge(screen) {
  for (const scheme of ["light", "dark"]) {
    for (const violation of await violationsIn(scheme)) {
      found.push({ screen, scheme, ...violation });
      console.log(`\n[${violation.impact}] ${screen} (${scheme}) ${violation.id}: ${violation.help}`);
      for (const node of violation.nodes.slice(0, 8)) console.log(`    ${node.target}  ${node.summary}`);
      if (violation.nodes.length > 8) console.log(`    … ${violation.nodes.length - 8} more`);
    }
  }
  await page.emulateMedia({ colorScheme: "light" });
}

async function visit(route) {
  await page.goto(site.url + route, { waitUntil: "networkidle" });
  await settled();
}

const dialog = (name) => page.getByRole("dialog", { name });

describe("accessibility of every screen, light and dark", () => {
  before(async () => {
    await resetStandIn();
    // Settles CSS transitions at once, so colours are judged as they come to rest.
    await page.addInitScript(() => {
      addEventListener("DOMContentLoaded", () => {
        const style = document.createElement("style");
        style.textContent = "*, *::before, *::after { transition: none !important; animation: none !important; }";
        document.head.append(style);
      });
    });
  });

  it("the sign-in form", async () => {
    await page.goto(site.url);
    await page.evaluate(() => localStorage.clear());
    await page.goto(site.url);
    await page.getByRole("button", { name: "Giriş yap" }).waitFor();
    await judge("sign-in");
  });

  it("every screen of the signed-in frame, its open records, step forms and dialogs", async () => {
    await signIn(page, seedAccounts.demo);
    const repairs = await api("GET", "/repairs?limit=5");
    const repairId = repairs.body.items?.[0]?.id ?? repairs.body.repairs?.[0]?.id;
    assert.ok(repairId, "a seeded repair");
    const screens = [
      ["home", "/"],
      ["repairs", "/repairs"],
      ["repair", `/repairs/${repairId}`],
      ["new repair", "/repairs/new"],
      ["stock devices", "/stock/devices"],
      ["device", `/stock/devices/${deviceSeed.sold}`],
      ["stock products", "/stock/products"],
      ["product", `/stock/products/${productSeed.twoBranches}`],
      ["contacts", "/contacts"],
      ["contact", `/contacts/${seedIds.contactOwes}`],
      ["new contact", "/contacts/new"],
      ["money", "/money"],
      ["deals", "/deals"],
      ["sale", `/deals/sale/${dealSeed.soldSale}`],
      ["purchase", `/deals/purchase/${dealSeed.soldPurchase}`],
      ["new sale", "/deals/sale/new"],
      ["device purchase", "/deals/purchase/new"],
      ["product purchase", "/deals/purchase/products"],
      ["models", "/models"],
      ["model", `/models/${ownModelSeedId(1)}`],
      ["analytics", "/analytics"],
      ["settings shop", "/settings/shop"],
      ["settings branches", "/settings/branches"],
      ["settings team", "/settings/team"],
      ["settings profile", "/settings/profile"],
      ["settings computer", "/settings/computer"],
    ];
    for (const [name, route] of screens) {
      await visit(route);
      await judge(name);
    }

    await visit("/analytics");
    await page.getByRole("button", { name: "Excel'e aktar" }).click();
    await dialog("Verileri dışa aktar").waitFor();
    await judge("export dialog");
    await page.keyboard.press("Escape");
    await dialog("Verileri dışa aktar").waitFor({ state: "hidden" });

    const blocking = found.filter((v) => BLOCKING.has(v.impact));
    const summary = blocking.map(
      (v) => `${v.screen} (${v.scheme}) ${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`,
    );
    console.log(`\naxe: ${found.length} violations, ${blocking.length} serious or critical`);
    assert.deepEqual(summary, [], "serious or critical violations");
  });
});
