#!/usr/bin/env node
// Runs the browser test files and the stand-in's own tests. As root, where network
// namespaces can be made, each browser file runs in a loopback network of its own
// with its own stand-in on 127.0.0.1:8787, several files at once; otherwise one
// file after another against the shared stand-in. Prints each file's report when it
// ends and a closing count of files. The waits inside widen by TAMREL_TEST_TIME_SCALE.
//   node scripts/browser-tests.mjs [FILE...]
import { spawn, spawnSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { availableParallelism } from "node:os";
import { join, relative, resolve } from "node:path";

const here = resolve(import.meta.dirname, "..");
const standInTests = resolve(here, "../../tools/dev-api/test");
const browserDir = join(here, "tests/browser");
const chosen = process.argv.slice(2);
const browserFiles = chosen.length
  ? chosen.map((f) => resolve(f))
  : readdirSync(browserDir)
      .filter((f) => f.endsWith(".test.mjs"))
      .sort()
      .map((f) => join(browserDir, f));

const canIsolate = process.getuid?.() === 0 && spawnSync("unshare", ["-n", "true"], { stdio: "ignore" }).status === 0;
// Files spend much of their time waiting on the page, so even two cores run two at
// once; TAMREL_BROWSER_JOBS overrides.
const jobs = canIsolate
  ? Number(process.env.TAMREL_BROWSER_JOBS) || Math.max(2, Math.min(4, Math.floor(availableParallelism() / 2)))
  : 1;

function run(args, isolated) {
  const command = isolated ? "unshare" : process.execPath;
  const argv = isolated ? ["-n", "sh", "-c", 'ip link set lo up && exec "$0" "$@"', process.execPath, ...args] : args;
  return new Promise((done) => {
    const child = spawn(command, argv, { cwd: here, env: process.env });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    child.on("close", (code) => done({ code: code ?? 1, output }));
  });
}

const started = Date.now();
const results = [];
// The stand-in's own tests start private stand-ins on free ports: they run beside the browser files.
const standIn = run(["--test", standInTests], false).then(({ code, output }) => {
  process.stdout.write(`\n=== tools/dev-api/test\n${output}`);
  results.push({ name: "tools/dev-api/test", code });
});

const queue = [...browserFiles];
async function worker() {
  for (let file = queue.shift(); file; file = queue.shift()) {
    const began = Date.now();
    const { code, output } = await run(["--test", "--test-concurrency=1", file], canIsolate);
    const name = relative(here, file);
    process.stdout.write(`\n=== ${name} (${((Date.now() - began) / 1000).toFixed(0)} s)\n${output}`);
    results.push({ name, code });
  }
}
await Promise.all([standIn, ...Array.from({ length: jobs }, worker)]);

const failed = results.filter((r) => r.code !== 0);
console.log(
  `\nbrowser test files: ${jobs} at a time${canIsolate ? ", each in its own loopback network" : ""}, ${((Date.now() - started) / 1000).toFixed(0)} s`,
);
for (const r of failed) console.log(`failed: ${r.name}`);
console.log(`files: ${results.length - failed.length} passed, ${failed.length} failed`);
process.exit(failed.length === 0 ? 0 : 1);
