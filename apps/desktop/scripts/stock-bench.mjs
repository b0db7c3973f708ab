// Prints how fast the stock screen answers with the stand-in's seeded volume (about
// 800 devices, 2,000 catalogue models): first rows, a search's rows, rows after a filter
// change, a scanned label to its detail, and a catalogue search as the model picker sends it.
// Needs a built page (npx vite build) and 127.0.0.1:8787 of its own:
//   ../../scripts/isolated.sh node scripts/stock-bench.mjs [runs]
import { seedAccounts, seedIds } from "../../../tools/dev-api/lib/state.mjs";
import { deviceSeed, imeiFrom } from "../../../tools/dev-api/routes/stock.mjs";
import { standInUrl, tokenOf } from "../tests/browser/support.mjs";
import { ROWS_GOAL_MS, pageBench, runsFromArgs } from "./benchHarness.mjs";

const runs = runsFromArgs();

const searches = ["iphone 13", "galaxy a", "redmi", "iphone 1", "pixel"];

await pageBench(`stock screen, ${runs} runs each (median, ms)`, async ({ page, site, time, listRows }) => {
  const rowsShown = ".ui-rows:not(.ui-rows-dim)[aria-busy='false'] .st-row";
  const settled = () => page.locator(rowsShown).first().waitFor();
  for (let i = 0; i < runs; i += 1) {
    await page.goto(site.url + "/");
    await page.locator("aside.frame-sidebar").waitFor();
    await time("firstRows", async () => {
      await listRows("list", {
        act: () => page.locator("aside.frame-sidebar").getByRole("link", { name: "Stok" }).click(),
        request: "/stock?",
        goal: ROWS_GOAL_MS.list,
        rows: rowsShown,
      });
      await settled();
    });
    const box = page.getByRole("searchbox", { name: "Model, IMEI veya not ara" });
    const q = searches[i % searches.length];
    await box.fill(q.slice(0, -1));
    await listRows("search", {
      act: () => box.press(q.at(-1)),
      request: "/stock?",
      goal: ROWS_GOAL_MS.search,
      rows: ".ui-rows:not(.ui-rows-dim)[aria-busy='false']",
      fromInput: false,
    });
    await box.fill("");
    await settled();
    await time("filterChange", async () => {
      const filter = i % 2 ? "sold" : "all";
      const answered = page.waitForResponse((r) => r.url().includes("/stock?") && r.url().includes(`filter=${filter}`));
      await page.getByLabel("Durum").selectOption(filter);
      await answered;
      await settled();
    });
    await page.locator("body").click({ position: { x: 600, y: 20 } });
    await page.keyboard.type(`IMEI:${imeiFrom(900_006)}`, { delay: 2 });
    // From the scanner's Return to the device's detail on screen.
    await time("scanToDetail", async () => {
      await page.keyboard.press("Enter");
      await page.waitForURL(`**/stock/devices/${deviceSeed.sold}`);
      await page.locator(".st-pane h2").waitFor();
    });
  }
  const token = await tokenOf(seedAccounts.demo);
  for (let i = 0; i < runs; i += 1) {
    for (const q of ["", "galaxy a", "iphone 13", "redmi note 12 pro", "İPAD"]) {
      await time("catalogueSearch", async () => {
        const answer = await fetch(
          `${standInUrl}/v1/shops/${seedIds.teknoShop}/models?q=${encodeURIComponent(q)}&offset=0`,
          {
            headers: { authorization: `Bearer ${token}` },
          },
        );
        await answer.json();
      });
    }
  }
});
