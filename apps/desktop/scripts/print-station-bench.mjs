// Prints how fast the real program prints the labels phones send: the time from the
// phone route's answer to the label's last byte at a CUPS raw queue (30 jobs, one at
// a time: median and 95th percentile), and the time to print 100 jobs that waited
// while the station was away (from its socket opening to the 100th label's last byte).
// The queue's device is a listener of this script on 127.0.0.1:9100 (another free
// port when that one is taken). Needs an X display, the built test host
// ($TAMREL_BUILD_DIR, default build/) and 127.0.0.1:8787 of its own:
//   ../../scripts/isolated.sh node scripts/print-station-bench.mjs [jobs]
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, chmodSync, mkdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { seedAccounts, seedIds } from "../../../tools/dev-api/lib/seedIds.mjs";
import { printFixtureIds } from "../../../tools/dev-api/routes/printFixtures.mjs";
import { callApi, ensureStandIn, resetStandIn, standInUrl, tokenOf, until } from "../tests/browser/support.mjs";
import { figureTable, median, percentile } from "./benchHarness.mjs";

const repo = resolve(import.meta.dirname, "../../..");
const host = join(process.env.TAMREL_BUILD_DIR ?? join(repo, "build"), "tests/shell/tamrel-shell-test-host");
const jobs = Number(process.argv[2] ?? 30);
const DRAIN = 100;
const QUEUE = "BenchLabel";
if (!process.env.DISPLAY) throw new Error("needs an X display (DISPLAY)");

/** A label printer's port: when each connection closed, and what it sent. */
async function listener() {
  const labels = [];
  const server = createServer((socket) => {
    const chunks = [];
    socket.on("data", (chunk) => chunks.push(chunk));
    socket.on("close", () => labels.push({ at: Date.now(), bytes: Buffer.concat(chunks).length }));
  });
  const listen = (port) =>
    new Promise((done, fail) => {
      server.once("error", fail);
      server.listen(port, "127.0.0.1", () => done(server.address().port));
    });
  const port = await listen(9100).catch(() => listen(0));
  return { port, labels, close: () => new Promise((done) => server.close(done)) };
}

const work = mkdtempSync(join(tmpdir(), "tamrel-station-bench-"));
chmodSync(work, 0o755); // CUPS backends run as user lp
const home = join(work, "home");
mkdirSync(home, { mode: 0o700 });
const cupsDir = join(work, "cups");
const standIn = await ensureStandIn();
const printer = await listener();
let program;
const table = figureTable();
try {
  await resetStandIn();
  const cupsServer = execFileSync(join(repo, "scripts/testenv/cupsd.sh"), ["start", cupsDir], { encoding: "utf8" })
    .trim()
    .split("\n")
    .at(-1);
  execFileSync(
    "lpadmin",
    ["-p", QUEUE, "-E", "-v", `socket://127.0.0.1:${printer.port}`, "-o", "printer-is-shared=false"],
    {
      env: { ...process.env, CUPS_SERVER: cupsServer },
    },
  );
  const probe = join(work, "probe.js");
  writeFileSync(
    probe,
    readFileSync(join(import.meta.dirname, "bench/printStationProbe.js"), "utf8").replaceAll("BENCH_QUEUE", QUEUE),
  );
  const runDir = join(work, "run");
  mkdirSync(runDir, { mode: 0o700 });
  let output = "";
  program = spawn(
    "dbus-run-session",
    [
      "--",
      "bash",
      "-c",
      'source "$0" >/dev/null 2>&1 || exit 3; exec "$@"',
      join(repo, "scripts/testenv/keyring.sh"),
      "stdbuf",
      "-oL",
      "-eL",
      host,
      "--data-dir",
      join(work, "data"),
      "--script",
      probe,
    ],
    {
      env: {
        ...process.env,
        HOME: home,
        TAMREL_KEYRING_HOME: home,
        XDG_DATA_HOME: join(home, ".local/share"),
        XDG_CACHE_HOME: join(home, ".cache"),
        XDG_RUNTIME_DIR: runDir,
        CUPS_SERVER: cupsServer,
        DBUS_SESSION_BUS_ADDRESS: "",
        GNOME_KEYRING_CONTROL: "",
      },
      detached: true,
    },
  );
  for (const stream of [program.stdout, program.stderr]) stream.on("data", (chunk) => (output += chunk));
  await until(() => output.includes("E2E-STAGE serving") || output.includes("E2E-STAGE failed"), {
    timeout: 90_000,
    what: "the station serving",
  });
  if (!output.includes("E2E-STAGE serving"))
    throw new Error(`the program did not start serving:\n${output.slice(-2000)}`);

  const token = await tokenOf(seedAccounts.demo);
  const station = async () => (await fetch(`${standInUrl}/__test/print-station`)).json();
  const shop = seedIds.teknoShop;
  const phone = () => callApi(token, "POST", `/v1/shops/${shop}/print-jobs`, { repairId: printFixtureIds.ordinary });
  await until(async () => (await phone()).status === 201, { timeout: 30_000, what: "the counter online" });
  await until(() => printer.labels.length === 1, { timeout: 30_000, what: "the warm-up label" });

  // One job at a time: the phone's answer to the label's last byte.
  const single = [];
  for (let i = 0; i < jobs; i += 1) {
    const before = printer.labels.length;
    const answer = await phone();
    const answered = Date.now();
    if (answer.status !== 201) throw new Error(`phone route: ${answer.status} ${JSON.stringify(answer.body)}`);
    await until(() => printer.labels.length > before, { timeout: 30_000, what: `label ${i + 1}` });
    single.push(printer.labels[before].at - answered);
  }
  table.record("answer → last byte, median", median(single));
  table.record("answer → last byte, 95th percentile", percentile(single, 0.95));

  // 100 jobs that waited while the station was away: its socket is cut and refused twice.
  const deviceId = (await station()).counters.find((c) => c.branchId === seedIds.teknoMerkez).deviceId;
  const before = printer.labels.length;
  const opensBefore = (await station()).log.filter((e) => e.type === "open").length;
  await fetch(`${standInUrl}/__test/print-station/refuse`, { method: "POST", body: JSON.stringify({ times: 2 }) });
  await fetch(`${standInUrl}/__test/print-station/drop`, { method: "POST", body: JSON.stringify({ deviceId }) });
  for (let i = 0; i < DRAIN; i += 1) {
    await fetch(`${standInUrl}/__test/print-station/jobs`, {
      method: "POST",
      body: JSON.stringify({ shopId: shop, branchId: seedIds.teknoMerkez, repairId: printFixtureIds.ordinary }),
    });
  }
  await until(() => printer.labels.length >= before + DRAIN, { timeout: 600_000, what: `${DRAIN} labels` });
  const log = (await station()).log.filter((e) => e.type === "open");
  const reopened = log[opensBefore];
  table.record(`${DRAIN} waiting jobs drained`, printer.labels[before + DRAIN - 1].at - reopened.at);
  table.record("labels printed", printer.labels.length, "");
} finally {
  if (program?.pid) {
    try {
      process.kill(-program.pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
  try {
    execFileSync(join(repo, "scripts/testenv/cupsd.sh"), ["stop", cupsDir]);
  } catch {
    // not started
  }
  await printer.close();
  await standIn.close();
  rmSync(work, { recursive: true, force: true });
}
table.print(`print station in the real program (${jobs} jobs one at a time, then ${DRAIN} waiting), ms`, [
  `CUPS raw queue ${QUEUE} at socket://127.0.0.1:${printer.port}`,
]);
