// Prints how fast the contacts screen answers with the stand-in's seeded volume
// (about 1,500 contacts): the first rows, a search's rows after the last key (the
// 300 ms pause included), the next page, and the first ledger page of a contact
// with 100+ account lines.
// Needs a built page (npx vite build) and 127.0.0.1:8787 of its own:
//   ../../scripts/isolated.sh node scripts/contacts-bench.mjs [runs]
import { seedIds } from "../../../tools/dev-api/lib/state.mjs";
import { ROWS_GOAL_MS, pageBench, runsFromArgs } from "./benchHarness.mjs";

const runs = runsFromArgs();

await pageBench(
  `contacts screen, ${runs} runs each (median, ms)`,
  async ({ page, site, time, listRows }) => {
    const rows = page.getByTestId("contact-rows");
    const rowsShown = "[data-testid='contact-rows']:not(.ui-rows-dim)[aria-busy='false'] .ct-row";
    const settled = () => page.locator(rowsShown).first().waitFor();
    for (let i = 0; i < runs; i += 1) {
      await page.goto(site.url + "/");
      await page.locator("aside.frame-sidebar").waitFor();
      await time("firstRows", async () => {
        await listRows("list", {
          act: () => page.locator("aside.frame-sidebar").getByRole("link", { name: "Kişiler" }).click(),
          request: "/contacts?",
          goal: ROWS_GOAL_MS.list,
          rows: rowsShown,
        });
        await settled();
      });
      const search = page.getByRole("searchbox", { name: "İsim veya telefon ara" });
      await search.pressSequentially("şükrü ö", { delay: 20 });
      await time("searchAfterLastKey", async () => {
        await listRows("search", {
          act: () => search.press("z"),
          request: "q=",
          goal: ROWS_GOAL_MS.search,
          rows: rowsShown,
          fromInput: false,
        });
        await rows.locator(".ct-row", { hasText: "Şükrü Öz" }).first().waitFor();
        await settled();
      });
      await search.fill("");
      await settled();
      const before = await rows.locator(".ct-row").count();
      await time("nextPage", async () => {
        await rows.getByRole("button", { name: "Daha fazla" }).click();
        await rows.locator(".ct-row").nth(before).waitFor();
      });
      await page.goto(site.url + "/");
      await page.locator("aside.frame-sidebar").waitFor();
      await time("ledgerFirstPage", async () => {
        await page.evaluate((to) => {
          history.pushState(null, "", to);
          dispatchEvent(new PopStateEvent("popstate"));
        }, `/contacts/${seedIds.contactOwes}`);
        await page.getByTestId("ledger-line").nth(49).waitFor();
      });
    }
  },
  { notes: ["searchAfterLastKey includes the 300 ms pause before the request"] },
);
