// Prints how fast the service desk answers with the stand-in's seeded volume (about
// 1,500 tickets at Tekno GSM): opening /repairs to its first rows, the last search
// keystroke to the new rows (the 300 ms typing pause included, and shown apart), and
// "Daha fazla göster" to the next page's rows.
// Needs a built page (npx vite build) and 127.0.0.1:8787 of its own:
//   ../../scripts/isolated.sh node scripts/repairs-bench.mjs [runs]
import { ROWS_GOAL_MS, pageBench, runsFromArgs } from "./benchHarness.mjs";

const runs = runsFromArgs();
const SEARCH_PAUSE_MS = 300;
const searches = ["ismail", "yılmaz", "mehmet", "1200", "şahin"];

await pageBench(`service desk, ${runs} runs each (median, ms)`, async ({ page, site, time, record, listRows }) => {
  const rowsShown = "[data-testid='repair-rows']:not(.ui-rows-dim)[aria-busy='false'] .rp-row";
  const settled = () => page.locator(rowsShown).first().waitFor();
  for (let i = 0; i < runs; i += 1) {
    await page.goto(site.url + "/");
    await page.locator("aside.frame-sidebar").waitFor();
    await time("firstRows", async () => {
      await listRows("list", {
        act: () => page.locator("aside.frame-sidebar").getByRole("link", { name: "Servis" }).click(),
        request: "/repairs?",
        goal: ROWS_GOAL_MS.list,
        rows: rowsShown,
      });
      await settled();
    });

    const box = page.getByRole("searchbox", { name: "Kayıt ara" });
    const text = searches[i % searches.length];
    await box.fill(text.slice(0, -1));
    const took = await time("searchToRows", async () => {
      await listRows("search", {
        act: () => box.press(text.at(-1)),
        request: `q=${encodeURIComponent(text)}`,
        goal: ROWS_GOAL_MS.search,
        rows: rowsShown,
        fromInput: false,
      });
      await settled();
    });
    record("searchBeyondPause", took - SEARCH_PAUSE_MS);

    await box.fill("");
    await settled();
    const before = await page.locator(".rp-row").count();
    await time("morePage", async () => {
      await page.getByRole("button", { name: "Daha fazla göster" }).click();
      await page.locator(".rp-row").nth(before).waitFor();
    });
  }
});
