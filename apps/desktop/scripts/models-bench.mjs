// Prints how fast the models screen answers with the stand-in's seeded catalogue: the
// sidebar click to the shop's models, and a search's rows, each as the request's time
// and the rows after the answer.
// Needs a built page (npx vite build) and 127.0.0.1:8787 of its own:
//   ../../scripts/isolated.sh node scripts/models-bench.mjs [runs]
import { ROWS_GOAL_MS, pageBench, runsFromArgs } from "./benchHarness.mjs";

const runs = runsFromArgs();
const searches = ["iphone", "galaxy", "redmi", "pixel", "samsung"];

await pageBench(`models screen, ${runs} runs each (median, ms)`, async ({ page, site, listRows }) => {
  const rowsShown = ".ui-rows:not(.ui-rows-dim)[aria-busy='false']";
  for (let i = 0; i < runs; i += 1) {
    await page.goto(site.url + "/");
    await page.locator("aside.frame-sidebar").waitFor();
    await listRows("list", {
      act: () => page.locator("aside.frame-sidebar").getByRole("link", { name: "Cihaz modelleri" }).click(),
      request: "/models/own?",
      goal: ROWS_GOAL_MS.list,
      rows: `${rowsShown} .md-row`,
    });
    const box = page.getByRole("searchbox", { name: "Marka veya model ara" });
    const q = searches[i % searches.length];
    await box.fill(q.slice(0, -1));
    await listRows("search", {
      act: () => box.press(q.at(-1)),
      request: "/models/own?",
      goal: ROWS_GOAL_MS.search,
      rows: rowsShown,
      fromInput: false,
    });
  }
});
