// Prints how fast the stock screen answers with the stand-in's seeded volume (about
// 800 devices, 2,000 catalogue models): first rows, rows after a filter change, a
// scanned label to its detail, and a catalogue search as the model picker sends it.
// Needs a built page (npx vite build) and 127.0.0.1:8787 of its own:
//   ../../scripts/isolated.sh node scripts/stock-bench.mjs [runs]
import { seedAccounts, seedIds } from "../../../tools/dev-api/lib/state.mjs";
import { deviceSeed, imeiFrom } from "../../../tools/dev-api/routes/stock.mjs";
import { ensureStandIn, launchBrowser, resetStandIn, serveDist, signIn, standInUrl } from "../tests/browser/support.mjs";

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
const results = { firstRows: [], filterChange: [], scanToDetail: [], catalogueSearch: [] };

try {
  await resetStandIn();
  await page.goto(site.url);
  await signIn(page, seedAccounts.demo);
  const settled = () => page.locator(".st-rows:not(.st-rows-dim)[aria-busy='false'] .st-row").first().waitFor();
  for (let i = 0; i < runs; i += 1) {
    await page.goto(site.url + "/");
    await page.locator("aside.frame-sidebar").waitFor();
    results.firstRows.push(await timed(async () => {
      await page.locator("aside.frame-sidebar").getByRole("link", { name: "Stok" }).click();
      await settled();
    }));
    results.filterChange.push(await timed(async () => {
      const filter = i % 2 ? "sold" : "all";
      const answered = page.waitForResponse((r) => r.url().includes("/stock?") && r.url().includes(`filter=${filter}`));
      await page.getByLabel("Durum").selectOption(filter);
      await answered;
      await settled();
    }));
    await page.locator("body").click({ position: { x: 600, y: 20 } });
    await page.keyboard.type(`IMEI:${imeiFrom(900_006)}`, { delay: 2 });
    // From the scanner's Return to the device's detail on screen.
    results.scanToDetail.push(await timed(async () => {
      await page.keyboard.press("Enter");
      await page.waitForURL(`**/stock/devices/${deviceSeed.sold}`);
      await page.locator(".st-pane h2").waitFor();
    }));
  }
  const auth = await fetch(`${standInUrl}/auth/v1/token?grant_type=password`, {
    method: "POST",
    headers: { apikey: "bench" },
    body: JSON.stringify(seedAccounts.demo),
  }).then((a) => a.json());
  for (let i = 0; i < runs; i += 1) {
    for (const q of ["", "galaxy a", "iphone 13", "redmi note 12 pro", "İPAD"]) {
      results.catalogueSearch.push(await timed(async () => {
        const answer = await fetch(`${standInUrl}/v1/shops/${seedIds.teknoShop}/models?q=${encodeURIComponent(q)}&offset=0`, {
          headers: { authorization: `Bearer ${auth.access_token}` },
        });
        await answer.json();
      }));
    }
  }
  console.log(`stock screen, ${runs} runs each (median, ms)`);
  for (const [name, values] of Object.entries(results)) {
    console.log(`  ${name.padEnd(16)} ${median(values).toFixed(1).padStart(8)}   (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)})`);
  }
} finally {
  await browser.close();
  await site.close();
  await standIn.close();
}
