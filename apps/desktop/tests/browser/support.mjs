// What the browser tests share: the built page on a tiny static server, the
// stand-in services on 127.0.0.1:8787 (the address a default build talks to), and
// Debian's Chromium driven by playwright-core with a fresh profile.
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { chromium } from "playwright-core";
import { startDevApi } from "../../../../tools/dev-api/server.mjs";

export const distDir = resolve(import.meta.dirname, "../../dist");
export const artifactsDir = resolve(import.meta.dirname, "../../../../artifacts");
export const standInUrl = "http://127.0.0.1:8787";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".woff": "font/woff",
  ".woff2": "font/woff2",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

/** Serves dist/ on 127.0.0.1; unknown paths get index.html, as the router expects. */
export async function serveDist() {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    const file = normalize(join(distDir, path));
    const inside = file.startsWith(distDir + sep);
    const chosen = inside && extname(file) ? file : join(distDir, "index.html");
    try {
      const body = await readFile(chosen);
      res.writeHead(200, { "content-type": types[extname(chosen)] ?? "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((done) => server.close(done)) };
}

/** The stand-in already running on 8787 (scripts/test.sh starts one), else one of our own. */
export async function ensureStandIn() {
  try {
    const answer = await fetch(`${standInUrl}/__test/config`);
    if (answer.ok) return { close: async () => {} };
  } catch {
    // not running: start it below
  }
  return startDevApi({ port: 8787 });
}

export async function resetStandIn() {
  await fetch(`${standInUrl}/__test/reset`, { method: "POST" });
}

export async function standInRequests() {
  const answer = await fetch(`${standInUrl}/__test/requests`);
  return (await answer.json()).requests;
}

export async function clearStandInRequests() {
  await fetch(`${standInUrl}/__test/requests`, { method: "DELETE" });
}

export async function launchBrowser() {
  const profile = await mkdtemp(join(tmpdir(), "tamrel-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    headless: true,
    viewport: { width: 1280, height: 800 },
    locale: "tr-TR",
    timezoneId: "Europe/Istanbul",
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  context.setDefaultTimeout(10_000);
  return {
    context,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
