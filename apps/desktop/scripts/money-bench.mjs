#!/usr/bin/env node
// Measures the till screen and the export in Chromium against the seeded stand-in and
// prints the times: /money to its first rows, the sidebar click to the rows and a tab's
// rows (each as the request's time and the rows after the answer), tab, category and
// sort changes, ten "Daha fazla" pages, and a 10 MB export from the click to "Dosya kaydedildi.".
// Needs dist/ built; run through scripts/isolated.sh so it has 127.0.0.1:8787 to itself:
//   npx vite build && ../../scripts/isolated.sh node scripts/money-bench.mjs
import { configureStandIn } from "../tests/browser/support.mjs";
import { ROWS_GOAL_MS, pageBench, runsFromArgs } from "./benchHarness.mjs";

const runs = runsFromArgs();

await pageBench("till screen and export (ms)", async ({ page, site, time, record, listRows }) => {
  const rowsShown = ".money-rows:not([aria-busy]) .money-row";
  for (let i = 0; i < runs; i += 1) {
    await page.goto(site.url + "/");
    await page.locator("aside.frame-sidebar").waitFor();
    await listRows("list", {
      act: () => page.locator("aside.frame-sidebar").getByRole("link", { name: "Gelir / gider" }).click(),
      request: "/money-entries?",
      goal: ROWS_GOAL_MS.list,
      rows: rowsShown,
    });
    // The till has no search box; a tab is its quickest change of rows, held to a search's goal.
    await listRows("tab", {
      act: () => page.getByRole("tab", { name: i % 2 ? "Gelir" : "Gider" }).click(),
      request: "/money-entries?",
      goal: ROWS_GOAL_MS.search,
      rows: ".money-rows:not([aria-busy])",
      fromInput: false,
    });
  }

  const rowCount = () => page.locator(".money-row").count();
  const settled = async () => {
    await page
      .locator(".money-rows[aria-busy]")
      .waitFor({ state: "detached" })
      .catch(() => {});
    await page.locator(".money-row").first().waitFor();
  };
  const step = (name, action, done) =>
    time(name, async () => {
      await action();
      await done();
    });

  await step(
    "/money to first rows",
    () => page.goto(site.url + "/money"),
    () => page.locator(".money-row").first().waitFor(),
  );
  await step("tab: Gider", () => page.getByRole("tab", { name: "Gider" }).click(), settled);
  await step("category: Kira", () => page.getByRole("combobox", { name: "Kategori" }).selectOption("rent"), settled);
  await step(
    "sort: Tutar ↓",
    () => page.getByRole("combobox", { name: "Sıralama" }).selectOption("amountDesc"),
    settled,
  );
  await page.getByRole("tab", { name: "Tümü" }).click();
  await settled();
  await page.getByRole("combobox", { name: "Sıralama" }).selectOption("newest");
  await settled();
  await time("ten more pages", async () => {
    for (let i = 0; i < 10; i += 1) {
      const before = await rowCount();
      await page.getByRole("button", { name: "Daha fazla" }).click();
      while ((await rowCount()) === before) await page.waitForTimeout(10);
    }
  });
  record("rows after ten more pages", await rowCount(), "");

  await configureStandIn({ exportMinBytes: 10 * 1024 * 1024 });
  await page.goto(site.url + "/analytics");
  await page.getByRole("button", { name: "Excel'e aktar" }).click();
  const dialog = page.getByRole("dialog", { name: "Verileri dışa aktar" });
  await step(
    '10 MB export to "Dosya kaydedildi." (browser download)',
    () => dialog.getByRole("button", { name: "Excel olarak indir" }).click(),
    () => dialog.getByText("Dosya kaydedildi.").waitFor({ timeout: 120_000 }),
  );
});
