// The stand-in as a program: it starts from any path that leads to it, also one
// through a symbolic link (as a checkout under a linked folder gives).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, symlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, describe, it } from "node:test";

const home = dirname(dirname(fileURLToPath(import.meta.url)));

/** Starts `node SCRIPT --port 0` and answers the URL it reports listening on. */
function startAt(script) {
  const child = spawn(process.execPath, [script, "--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  const listening = new Promise((resolve, reject) => {
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const url = /listening on (\S+)/.exec(out)?.[1];
      if (url) resolve(url);
    });
    child.on("exit", (code) => reject(new Error(`exited with ${code} before listening: ${out}`)));
    setTimeout(() => reject(new Error(`not listening after 30 s: ${out}`)), 30_000).unref();
  });
  return { child, listening };
}

describe("starting", () => {
  const dir = mkdtempSync(join(tmpdir(), "dev-api-link-"));
  after(() => rmSync(dir, { recursive: true, force: true }));
  const cases = [
    ["the folder", () => join(dir, "folder", "server.mjs"), () => symlinkSync(home, join(dir, "folder"))],
    ["the file", () => join(dir, "server.mjs"), () => symlinkSync(join(home, "server.mjs"), join(dir, "server.mjs"))],
  ];
  for (const [what, script, link] of cases) {
    it(`listens when started through a link to ${what}`, async (t) => {
      link();
      const { child, listening } = startAt(script());
      t.after(() => child.kill());
      const url = await listening;
      assert.equal((await fetch(`${url}/v1/me`)).status, 401);
    });
  }
});
