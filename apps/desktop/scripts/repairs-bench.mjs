// Prints how fast the service desk answers with the stand-in's seeded volume (about
// 1,500 tickets at Tekno GSM): opening /repairs to its first rows, the last search
// keystroke to the new rows (the 300 ms typing pause included, and shown apart), and
// "Daha fazla göster" to the next page's rows.
// Needs a built page (npx vite build) and 127.0.0.1:8787 of its own:
//   ../../scripts/isolated.sh node scripts/repairs-bench.mjs [runs]
import { seedAccounts } from "../../../tools/dev-api/lib/state.mjs";
import { ensureStandIn, launchBrowser, resetStandIn, serveDist, signIn } from "../tests/browser/support.mjs";

const runs = Number(process.argv[2] ?? 5);
const SEARCH_PAUSE_MS = 300;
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
const results = { firstRows: [], searchToRows: [], searchBeyondPause: [], morePage: [] };
const settled = () => page.locator(".rp-rows:not(.rp-rows-dim)[aria-busy='false'] .rp-row").first().waitFor();

try {
  await resetStandIn();
  await page.goto(site.url);
  await signIn(page, seedAccounts.demo);
  const searches = ["ismail", "yılmaz", "iphone", "1200", "şahin"];
  for (let i = 0; i < runs; i += 1) {
    await page.goto(site.url + "/");
    await page.locator("aside.frame-sidebar").waitFor();
    results.firstRows.push(await timed(async () => {
      await page.locator("aside.frame-sidebar").getByRole("link", { name: "Servis" }).click();
      await settled();
    }));

    const box = page.getByRole("searchbox", { name: "Kayıt ara" });
    const text = searches[i % searches.length];
    await box.fill(text.slice(0, -1));
    const answered = page.waitForResponse((r) => r.url().includes("/repairs?") && r.url().includes(`q=${encodeURIComponent(text)}`));
    const took = await timed(async () => {
      await box.press(text.at(-1));
      await answered;
      await settled();
    });
    results.searchToRows.push(took);
    results.searchBeyondPause.push(took - SEARCH_PAUSE_MS);

    await box.fill("");
    await settled();
    const before = await page.locator(".rp-row").count();
    results.morePage.push(await timed(async () => {
      await page.getByRole("button", { name: "Daha fazla göster" }).click();
      await page.locator(".rp-row").nth(before).waitFor();
    }));
  }
  console.log(`service desk, ${runs} runs each (median, ms)`);
  for (const [name, values] of Object.entries(results)) {
    console.log(`  ${name.padEnd(18)} ${median(values).toFixed(1).padStart(8)}   (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)})`);
  }
} finally {
  await browser.close();
  await site.close();
  await standIn.close();
}
