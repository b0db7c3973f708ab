// Prints how fast the product list, the deals list and the sale basket answer with a
// shop's history (the stand-in's volume seed, at its default and at four times it):
// navigation to the first rows, the last key of a search to the updated rows (the
// 300 ms pause after typing is included), and the basket's drop-down.
// Needs a built page (npx vite build) and 127.0.0.1:8787 of its own:
//   ../../scripts/isolated.sh node scripts/deals-bench.mjs [runs]
import { seedAccounts } from "../../../tools/dev-api/lib/state.mjs";
import { signIn, standInUrl } from "../tests/browser/support.mjs";
import { ROWS_GOAL_MS, pageBench, runsFromArgs, timed } from "./benchHarness.mjs";

const runs = runsFromArgs();
const DEFAULT = { products: 1500, sales: 5000, purchases: 1500, seed: 1 };
const volumes = [
  ["default", DEFAULT],
  ["4×", { products: DEFAULT.products * 4, sales: DEFAULT.sales * 4, purchases: DEFAULT.purchases * 4, seed: 1 }],
];

async function seedVolume(counts) {
  const answer = await fetch(`${standInUrl}/__test/seed`, { method: "POST", body: JSON.stringify(counts) });
  if (!answer.ok) throw new Error(`seed: ${answer.status}`);
  return answer.json();
}

const SEARCHES = ["kılıf", "iphone 13", "samsung", "kablo", "şarj"];
const PRODUCT_SEARCHES = ["kılıf", "kablo", "şarj", "cam", "kulaklık"];

await pageBench(
  `products, deals and the sale basket with the volume seed, ${runs} runs each (median, ms)`,
  async ({ page, site, record, time, listRows }) => {
    for (const [volume, counts] of volumes) {
      const seedMs = await timed(() => seedVolume(counts));
      record(`${volume}: seed (stand-in)`, seedMs);
      // The seed starts the stand-in afresh: sign in again.
      await page.goto(site.url);
      await page.evaluate(() => localStorage.clear());
      await page.goto(site.url);
      await signIn(page, seedAccounts.demo);
      const sidebar = page.locator("aside.frame-sidebar");
      const productRowsShown = ".ui-rows:not(.ui-rows-dim)[aria-busy='false'] .st-row";
      const dealRowsShown = ".ui-rows:not(.ui-rows-dim)[aria-busy='false'] .dl-row";
      const productRows = page.locator(productRowsShown).first();
      const dealRows = page.locator(dealRowsShown).first();

      for (let i = 0; i < runs; i += 1) {
        await page.goto(`${site.url}/`);
        await sidebar.waitFor();
        await sidebar.getByRole("link", { name: "Stok" }).click();
        await page.getByRole("tab", { name: "Cihazlar" }).waitFor();
        await time(`${volume}: products, first rows`, async () => {
          await listRows(`${volume}: products list`, {
            act: () => page.getByRole("tab", { name: "Ürünler" }).click(),
            request: "/products?",
            goal: ROWS_GOAL_MS.list,
            rows: productRowsShown,
          });
          await productRows.waitFor();
        });
        const productBox = page.getByRole("searchbox", { name: "Ürün adı veya barkod" });
        const productTerm = PRODUCT_SEARCHES[i % PRODUCT_SEARCHES.length];
        await productBox.fill(productTerm.slice(0, -1));
        await listRows(`${volume}: products search`, {
          act: () => productBox.press(productTerm.at(-1)),
          request: "/products?",
          goal: ROWS_GOAL_MS.search,
          rows: ".ui-rows:not(.ui-rows-dim)[aria-busy='false']",
          fromInput: false,
        });
        await time(`${volume}: deals, first rows`, async () => {
          await listRows(`${volume}: deals list`, {
            act: () => sidebar.getByRole("link", { name: /Alış/ }).click(),
            request: "/deals?",
            goal: ROWS_GOAL_MS.list,
            rows: dealRowsShown,
          });
          await dealRows.waitFor();
        });
        // From the last key to the rows of that search (the 300 ms pause included).
        const box = page.getByRole("searchbox", { name: "Müşteri, cihaz, ürün veya IMEI ara" });
        const q = SEARCHES[i % SEARCHES.length];
        await box.fill("");
        await dealRows.waitFor();
        await box.pressSequentially(q.slice(0, -1), { delay: 20 });
        await time(`${volume}: deals, last key to rows`, async () => {
          await listRows(`${volume}: deals search`, {
            act: () => box.press(q.slice(-1)),
            request: "/deals?",
            goal: ROWS_GOAL_MS.search,
            rows: ".dl-list .ui-rows:not(.ui-rows-dim)[aria-busy='false']",
            fromInput: false,
          });
        });

        // The basket: the drop-down of a branch's recent devices and best sellers, then a search.
        await page.goto(`${site.url}/deals/sale/new`);
        await page.locator("#step-branch").getByRole("radio", { name: "Merkez" }).click();
        const search = page.getByRole("combobox", { name: "IMEI, seri no, barkod veya ad" });
        await search.waitFor();
        // The buyer picker has a list box of its own: the basket's is the one its search controls.
        const drop = page.locator(`[id="${await search.getAttribute("aria-controls")}"]`);
        await page.waitForLoadState("networkidle");
        await search.blur();
        await time(`${volume}: basket, click to drop-down`, async () => {
          await search.click();
          await drop.getByRole("option").first().waitFor();
        });
        const term = ["kılıf", "kablo", "iphone"][i % 3];
        await search.pressSequentially(term.slice(0, -1), { delay: 20 });
        await time(`${volume}: basket, last key to drop-down`, async () => {
          const answered = Promise.all([
            page.waitForResponse(
              (r) => r.url().includes("/products?") && new URL(r.url()).searchParams.get("q") === term,
            ),
            page.waitForResponse((r) => r.url().includes("/stock?") && new URL(r.url()).searchParams.get("q") === term),
          ]);
          await search.press(term.slice(-1));
          await answered;
          await drop.waitFor();
        });
        await search.press("Escape");
      }
    }
  },
  {
    notes: [
      "searches include the 300 ms pause after the last key",
      "4× = 6,000 products, 20,000 sales, 6,000 purchases",
    ],
  },
);
