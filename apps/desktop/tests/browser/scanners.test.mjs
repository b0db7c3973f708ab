// A barcode scanner on the sale and purchase forms, in Chromium against the stand-in:
// it types a whole code and Enter faster than the search's debounce, so Enter must
// act on the code itself and never on the drop-down of the text before it; and the
// forms open with the box a scan belongs in focused.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { productSeed, productSeedBarcodes } from "../../../../tools/dev-api/routes/products.mjs";
import { browserSuite, freshSignIn, standInCalls, until } from "./support.mjs";

const shopPath = `/v1/shops/${seedIds.teknoShop}`;
const formBranchKey = `tamrel.formBranch.${seedIds.teknoShop}`;
let site;
let page;
browserSuite({ ready: (suite) => ({ site, page } = suite) });

const basketSearch = () => page.getByRole("combobox", { name: "IMEI, seri no, barkod veya ad" });
const basketLines = () => page.locator("tr.sl-line");
const summary = () => page.locator(".ui-summary");
const saveButton = () => summary().locator(".ui-summary-action");

/** A scanner: the code's keys as fast as the keyboard takes them, then Enter. */
async function scan(code) {
  await page.keyboard.type(code);
  await page.keyboard.press("Enter");
}

/**
 * The lists' answers for a text the scanner has only partly typed come late, as on a
 * slow line: whatever the machine's speed, the drop-down still shows the previous
 * text's lists when the scan's Enter comes.
 */
async function slowPartialAnswers(code) {
  const lists = /\/v1\/shops\/[^/]+\/(stock|products)\?/;
  await page.route(lists, async (route) => {
    const q = new URL(route.request().url()).searchParams.get("q") ?? "";
    if (q !== "" && q !== code && code.startsWith(q)) await new Promise((done) => setTimeout(done, 2_000));
    await route.continue().catch(() => {});
  });
  return () => page.unroute(lists);
}

async function openDeals(storage = {}) {
  await freshSignIn(page, site.url, seedAccounts.demo, "/deals", { storage });
  await page.getByRole("button", { name: "+ Yeni satış" }).waitFor();
}

describe("scanner", () => {
  it("sale: Enter within the debounce acts on the scanned code, not on the previous text's single entry", async () => {
    await openDeals({ [formBranchKey]: seedIds.teknoKadikoy });
    await page.keyboard.press("Control+n");
    await page.waitForURL(/\/deals\/sale\/new$/);
    await basketSearch().waitFor();
    // The cable's barcode: a drop-down of exactly one entry.
    await basketSearch().fill(productSeedBarcodes.percentBarcode);
    const options = page.getByRole("listbox").getByRole("option");
    await until(async () => (await options.count()) === 1 && (await options.first().innerText()).includes("USB-C"), {
      what: "the cable as the only entry",
    });

    // A product Kadıköy does not hold, scanned over it: nothing is added, and the box says so.
    const stopSlowing = await slowPartialAnswers(productSeedBarcodes.slashBarcode);
    await page.keyboard.press("Control+a");
    await scan(productSeedBarcodes.slashBarcode);
    await page.locator(".sl-search-error", { hasText: "Eşleşen ürün yok." }).waitFor();
    assert.equal(await basketLines().count(), 0);
    assert.equal(await basketSearch().inputValue(), productSeedBarcodes.slashBarcode);
    await stopSlowing();

    // A stocked product's barcode scanned at once is found by its code.
    await basketSearch().fill("");
    await scan(productSeedBarcodes.twoBranches);
    await page.locator("tr.sl-line", { hasText: "Silikon kılıf iPhone 13" }).waitFor();
    assert.equal(await basketLines().count(), 1);
    await basketLines().getByLabel("Satış fiyatı").fill("250");
    await saveButton().click();
    await page.waitForURL(/\/deals\/sale\/[0-9a-f-]{36}$/);
    const posts = await until(
      async () => {
        const sent = await standInCalls("POST", `${shopPath}/sales`);
        return sent.length > 0 && sent;
      },
      { what: "the sale's request" },
    );
    assert.equal(posts.length, 1);
    assert.deepEqual(posts[0].body.lines, [{ productId: productSeed.twoBranches, quantity: 1, price: 25_000 }]);
  });

  it("a new sale takes the scan in its basket, also with nothing focused; a product purchase in its search", async () => {
    await openDeals({ [formBranchKey]: seedIds.teknoKadikoy });
    await page.keyboard.press("Control+n");
    await page.waitForURL(/\/deals\/sale\/new$/);
    await basketSearch().waitFor();
    await until(() => basketSearch().evaluate((box) => box === document.activeElement), {
      what: "the basket's search to have the focus",
    });
    await scan(productSeedBarcodes.twoBranches);
    await page.locator("tr.sl-line", { hasText: "Silikon kılıf iPhone 13" }).waitFor();
    assert.equal(await page.getByText("Bu aramada müşteri bulunamadı.").count(), 0);

    // The focus left for nowhere: the next scan still lands in the basket.
    await page.evaluate(() => document.activeElement?.blur());
    await scan(productSeedBarcodes.percentBarcode);
    await page.locator("tr.sl-line", { hasText: "USB-C kablo 1 m" }).waitFor();
    assert.equal(await basketLines().count(), 2);

    // A product purchase opens at its product search.
    await page.goto(`${site.url}/deals/purchase/products`);
    await page.getByRole("heading", { name: "Ürün al" }).waitFor();
    const productSearch = page.getByRole("combobox", { name: "Ürün adı veya barkod" });
    await until(() => productSearch.evaluate((box) => box === document.activeElement), {
      what: "the product search to have the focus",
    });
    await scan(productSeedBarcodes.twoBranches);
    await page.locator(".pp-lines tbody tr", { hasText: "Silikon kılıf iPhone 13" }).waitFor();
  });
});
