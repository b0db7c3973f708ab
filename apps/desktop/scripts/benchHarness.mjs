// What every page benchmark shares: the stand-in (reset), the built page served,
// one Chromium signed in, figures recorded by name, and one printed table at the end.
// The benches need a built page (npx vite build) and 127.0.0.1:8787 of their own, so
// they run through ../../scripts/isolated.sh.
import { seedAccounts } from "../../../tools/dev-api/lib/state.mjs";
import { ensureStandIn, freshSignIn, launchBrowser, serveDist } from "../tests/browser/support.mjs";

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The value below which `share` (0–1) of the values lie (nearest rank). */
export const percentile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(share * sorted.length) - 1))];
};

/** Figures recorded by name, printed as one table: `record(name, value, unit)` and `print(title, notes)`. */
export function figureTable() {
  const figures = new Map();
  return {
    record(name, value, unit = "ms") {
      if (!figures.has(name)) figures.set(name, { unit, values: [] });
      figures.get(name).values.push(value);
    },
    print(title, notes = []) {
      printFigures(title, figures, notes);
    },
  };
}

/** Milliseconds `work` took. */
export async function timed(work) {
  const started = performance.now();
  await work();
  return performance.now() - started;
}

/** The run count given on the command line (first argument), else `fallback`. */
export const runsFromArgs = (fallback = 5) => Number(process.argv[2] ?? fallback);

/**
 * Runs `measure(bench)` on a signed-in page and prints what it recorded. `bench` has
 * `page`, `site`, `record(name, value, unit)`, and `time(name, work)` (records and
 * returns the milliseconds). A name recorded several times prints its median, min and max.
 */
export async function pageBench(title, measure, { account = seedAccounts.demo, notes = [] } = {}) {
  const standIn = await ensureStandIn();
  const site = await serveDist();
  const browser = await launchBrowser();
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  const figures = new Map();
  const bench = {
    page,
    site,
    record(name, value, unit = "ms") {
      if (!figures.has(name)) figures.set(name, { unit, values: [] });
      figures.get(name).values.push(value);
    },
    async time(name, work) {
      const ms = await timed(work);
      bench.record(name, ms);
      return ms;
    },
  };
  try {
    await freshSignIn(page, site.url, account);
    await measure(bench);
  } finally {
    await browser.close();
    await site.close();
    await standIn.close();
  }
  printFigures(title, figures, notes);
}

function printFigures(title, figures, notes) {
  console.log(title);
  const width = Math.max(0, ...[...figures.keys()].map((name) => name.length)) + 2;
  for (const [name, { unit, values }] of figures) {
    const shown = (value) => (unit === "ms" ? value.toFixed(1) : String(value));
    const line = `  ${name.padEnd(width)} ${shown(median(values)).padStart(8)}${unit ? ` ${unit}` : ""}`;
    console.log(
      values.length > 1 ? `${line}   (min ${shown(Math.min(...values))}, max ${shown(Math.max(...values))})` : line,
    );
  }
  for (const note of notes) console.log(`  (${note})`);
}
