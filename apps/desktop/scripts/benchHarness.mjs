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

/** Figures recorded by name, printed as one table: `record(name, value, unit, goal)` and `print(title, notes)`. */
export function figureTable() {
  const figures = new Map();
  return {
    record(name, value, unit = "ms", goal) {
      if (!figures.has(name)) figures.set(name, { unit, goal, values: [] });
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

/** How soon a list's rows must be on screen after its answer: a list screen's first rows, a search's rows. */
export const ROWS_GOAL_MS = { list: 100, search: 50 };

/**
 * Runs `measure(bench)` on a signed-in page and prints what it recorded. `bench` has
 * `page`, `site`, `record(name, value, unit, goal)`, `time(name, work)` (records and
 * returns the milliseconds) and `listRows(name, options)` (see below). A name recorded
 * several times prints its median, min and max, and with a goal whether the median met it.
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
    record(name, value, unit = "ms", goal) {
      if (!figures.has(name)) figures.set(name, { unit, goal, values: [] });
      figures.get(name).values.push(value);
    },
    async time(name, work) {
      const ms = await timed(work);
      bench.record(name, ms);
      return ms;
    },
    listRows: (name, options) => listRows(page, bench.record, name, options),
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

/**
 * Times one list answer on the page's own clock: `act()` starts it (a click, a key),
 * `request` is a text the list request's URL contains, `rows` a selector that matches
 * once the new rows are shown (it must not match while the request runs), `goal` the
 * rows' goal (`ROWS_GOAL_MS.list` or `.search`). Records `${name}: request` (the fetch
 * from start to last byte), `${name}: rows after answer` (last byte to the frame that
 * shows the rows, against the goal) and, with `fromInput`, `${name}: input to rows −
 * request` (the key or click to the rows, less the request: chunk loading, rendering,
 * and any pause before the request). Resolves once the rows are on screen.
 */
async function listRows(page, record, name, { act, request, rows, goal, fromInput = true, timeout = 30_000 }) {
  await page.evaluate((selector) => {
    performance.clearResourceTimings();
    performance.setResourceTimingBufferSize(10_000);
    const watch = { input: null, shown: [] };
    window.__listRowsWatch = watch;
    const mark = (event) => {
      if (watch.input === null) watch.input = event.timeStamp;
    };
    addEventListener("pointerdown", mark, { capture: true, once: true });
    addEventListener("keydown", mark, { capture: true, once: true });
    // Each time the selector starts matching, the start of the frame that paints it.
    let matching = document.querySelector(selector) !== null;
    const check = () => {
      const now = document.querySelector(selector) !== null;
      if (now && !matching) {
        const committed = performance.now();
        requestAnimationFrame((frame) => watch.shown.push({ committed, painted: Math.max(frame, committed) }));
      }
      matching = now;
    };
    watch.observer = new MutationObserver(check);
    watch.observer.observe(document, { subtree: true, childList: true, attributes: true });
  }, rows);
  await act();
  const figures = await page.waitForFunction(
    (part) => {
      const watch = window.__listRowsWatch;
      const answers = performance
        .getEntriesByType("resource")
        .filter((entry) => entry.initiatorType === "fetch" && entry.name.includes(part));
      // The first showing of rows that follows an answer, and the last answer before it.
      for (const shown of watch.shown) {
        const answer = answers.filter((entry) => entry.responseEnd <= shown.committed).at(-1);
        if (!answer) continue;
        watch.observer.disconnect();
        return {
          request: answer.responseEnd - answer.startTime,
          afterAnswer: shown.painted - answer.responseEnd,
          fromInput: watch.input === null ? null : shown.painted - watch.input,
        };
      }
      return null;
    },
    request,
    { timeout, polling: 50 },
  );
  const { request: requestMs, afterAnswer, fromInput: inputMs } = await figures.jsonValue();
  record(`${name}: request`, requestMs);
  record(`${name}: rows after answer`, afterAnswer, "ms", goal);
  if (fromInput && inputMs !== null) record(`${name}: input to rows − request`, inputMs - requestMs);
  return { request: requestMs, afterAnswer };
}

function printFigures(title, figures, notes) {
  console.log(title);
  const width = Math.max(0, ...[...figures.keys()].map((name) => name.length)) + 2;
  for (const [name, { unit, goal, values }] of figures) {
    const shown = (value) => (unit === "ms" ? value.toFixed(1) : String(value));
    const middle = median(values);
    const spread = values.length > 1 ? `   (min ${shown(Math.min(...values))}, max ${shown(Math.max(...values))})` : "";
    const verdict = goal === undefined ? "" : `   goal ≤ ${goal} ${unit}: ${middle <= goal ? "met" : "MISSED"}`;
    console.log(`  ${name.padEnd(width)} ${shown(middle).padStart(8)}${unit ? ` ${unit}` : ""}${spread}${verdict}`);
  }
  for (const note of notes) console.log(`  (${note})`);
}
