// Prints how fast the contacts screen answers with the stand-in's seeded volume
// (about 1,500 contacts): the first rows, a search's rows after the last key (the
// 300 ms pause included), the next page, and the first ledger page of a contact
// with 100+ account lines.
// Needs a built page (npx vite build) and 127.0.0.1:8787 of its own:
//   ../../scripts/isolated.sh node scripts/contacts-bench.mjs [runs]
import { seedAccounts, seedIds } from "../../../tools/dev-api/lib/state.mjs";
import { ensureStandIn, launchBrowser, resetStandIn, serveDist, signIn } from "../tests/browser/support.mjs";

const runs = Number(process.argv[2] ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const timed = async (work) => {
  const started = performance.now();
  await work();
  return performance.now() - started;
};

const standIn = await ensureStandIn();
const site = await serveDist();
const browser = await launchBrowser();
const page = browser.context.pages()[0] ?? (await browser.context.newPage());
const results = { firstRows: [], searchAfterLastKey: [], nextPage: [], ledgerFirstPage: [] };

try {
  await resetStandIn();
  await page.goto(site.url);
  await signIn(page, seedAccounts.demo);
  const rows = page.getByTestId("contact-rows");
  const settled = () => page.locator(".ct-rows:not(.ct-rows-dim)[aria-busy='false'] .ct-row").first().waitFor();
  for (let i = 0; i < runs; i += 1) {
    await page.goto(site.url + "/");
    await page.locator("aside.frame-sidebar").waitFor();
    results.firstRows.push(await timed(async () => {
      await page.locator("aside.frame-sidebar").getByRole("link", { name: "Kişiler" }).click();
      await settled();
    }));
    const search = page.getByRole("searchbox", { name: "İsim veya telefon ara" });
    await search.pressSequentially("şükrü ö", { delay: 20 });
    results.searchAfterLastKey.push(await timed(async () => {
      await search.press("z");
      await rows.locator(".ct-row", { hasText: "Şükrü Öz" }).first().waitFor();
      await settled();
    }));
    await search.fill("");
    await settled();
    const before = await rows.locator(".ct-row").count();
    results.nextPage.push(await timed(async () => {
      await rows.getByRole("button", { name: "Daha fazla" }).click();
      await rows.locator(".ct-row").nth(before).waitFor();
    }));
    await page.goto(site.url + "/");
    await page.locator("aside.frame-sidebar").waitFor();
    results.ledgerFirstPage.push(await timed(async () => {
      await page.evaluate((to) => {
        history.pushState(null, "", to);
        dispatchEvent(new PopStateEvent("popstate"));
      }, `/contacts/${seedIds.contactOwes}`);
      await page.getByTestId("ledger-line").nth(49).waitFor();
    }));
  }
  console.log(`contacts screen, ${runs} runs each (median, ms)`);
  for (const [name, values] of Object.entries(results)) {
    console.log(`  ${name.padEnd(20)} ${median(values).toFixed(1).padStart(8)}   (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)})`);
  }
  console.log("  (searchAfterLastKey includes the 300 ms pause before the request)");
} finally {
  await browser.close();
  await site.close();
  await standIn.close();
}
