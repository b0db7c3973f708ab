// What the browser tests share: the built page on a tiny static server that sends
// the shell's page policy, the stand-in services on 127.0.0.1:8787 (the address a
// default build talks to), and Debian's Chromium driven by playwright-core with a
// fresh profile that reports every policy violation.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { after, afterEach, before } from "node:test";
import { chromium } from "playwright-core";
import { createScenarioPlayer, relayFromTable } from "../../../../tools/dev-api/lib/edevletRelay.mjs";
import { seedAccounts } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { startDevApi } from "../../../../tools/dev-api/server.mjs";

import { scaled, until } from "../../../../tools/dev-api/test/support.mjs";

export { scaled, timeScale, until } from "../../../../tools/dev-api/test/support.mjs";

export const distDir = resolve(import.meta.dirname, "../../dist");
export const artifactsDir = resolve(import.meta.dirname, "../../../../artifacts");
/** The address a default build of the page talks to. */
export const builtInStandInUrl = "http://127.0.0.1:8787";
/**
 * Where the helpers below reach the stand-in: the built-in address, or a file's own
 * stand-in (`browserSuite({ ownStandIn: true })`). A live binding: importers see the change.
 */
export let standInUrl = builtInStandInUrl;

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".woff": "font/woff",
  ".woff2": "font/woff2",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

const shellConfigPath = resolve(import.meta.dirname, "../../native/shell.json");

/** The hash source of the script index.html loads, as the policy names it. */
async function entryScriptHash() {
  const html = await readFile(join(distDir, "index.html"), "utf8");
  const entry = /<script[^>]*\bsrc=["']?([^"' >]+\.js)/.exec(html)?.[1];
  if (!entry) throw new Error("index.html loads no script");
  const script = await readFile(join(distDir, entry));
  return `'sha256-${createHash("sha256").update(script).digest("base64")}'`;
}

/** shell.json's directives in their order with the hosts filled in, as the native generator composes them. */
async function composedDirectives() {
  const shell = JSON.parse(await readFile(shellConfigPath, "utf8"));
  const hostOf = (name) => {
    if (!(name in shell.hosts)) throw new Error(`shell.json policy: unknown host ${name}`);
    return shell.hosts[name];
  };
  const directives = shell.app.security.csp;
  return Object.keys(directives)
    .map((name) =>
      [
        name,
        ...directives[name]
          .replace(/\{([^}]*)\}/g, (_, host) => hostOf(host))
          .split(/\s+/)
          .filter(Boolean),
      ].join(" "),
    )
    .join("; ");
}

/** A C++ string literal's text (the generator escapes only quotes, backslashes and octal bytes). */
const cppText = (literal) =>
  literal.replace(/\\([0-7]{1,3}|.)/g, (_, c) => (/^[0-7]/.test(c) ? String.fromCharCode(parseInt(c, 8)) : c));

/**
 * The directives and entry hash the native build generated into the program, when
 * `TAMREL_BUILD_DIR` names a build (the test command sets it); else null.
 */
async function generatedPolicy() {
  const build = process.env.TAMREL_BUILD_DIR;
  if (!build) return null;
  const dir = join(build, "src/context");
  let config, assets;
  try {
    [config, assets] = await Promise.all([
      readFile(join(dir, "generated_config.cpp"), "utf8"),
      readFile(join(dir, "generated_assets.cpp"), "utf8"),
    ]);
  } catch {
    return null;
  }
  const literal = /"((?:[^"\\]|\\.)*)"/g;
  const kConfig = config.slice(config.indexOf("const Config kConfig"));
  const directives = [...kConfig.matchAll(literal)].map((m) => cppText(m[1])).find((t) => /^[a-z-]+-src /.test(t));
  const hash = /kScriptHash = "((?:[^"\\]|\\.)*)"/.exec(assets)?.[1];
  if (!directives || !hash) throw new Error(`${dir}: no page policy or script hash in the generated context`);
  return { directives, hash: cppText(hash), dir };
}

/**
 * The policy the shell sends with the page: its directives, then `script-src 'self'`
 * and the entry script's hash. Taken from the program's generated context when a
 * native build is named (required under CI), which must agree with shell.json and
 * with the page being served; otherwise composed from shell.json as the build does.
 */
export async function pagePolicy() {
  const [composed, hash, generated] = await Promise.all([composedDirectives(), entryScriptHash(), generatedPolicy()]);
  if (!generated && process.env.CI) {
    throw new Error("under CI the browser tests take the page policy from the native build: set TAMREL_BUILD_DIR");
  }
  if (generated) {
    assert.equal(
      composed,
      generated.directives,
      `shell.json's policy differs from the one built into ${generated.dir}`,
    );
    assert.equal(hash, generated.hash, `dist/ is not the page the build in ${generated.dir} packed: rebuild both`);
  }
  return `${generated?.directives ?? composed}; script-src 'self' ${generated?.hash ?? hash}`;
}

/**
 * Serves dist/ on 127.0.0.1 with the shell's page policy on HTML answers; unknown
 * paths get index.html, as the router expects.
 */
export async function serveDist() {
  const policy = await pagePolicy();
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    const file = normalize(join(distDir, path));
    const inside = file.startsWith(distDir + sep);
    const chosen = inside && extname(file) ? file : join(distDir, "index.html");
    try {
      const body = await readFile(chosen);
      const type = types[extname(chosen)] ?? "application/octet-stream";
      const headers = { "content-type": type };
      if (type.startsWith("text/html")) headers["content-security-policy"] = policy;
      res.writeHead(200, headers);
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    policy,
    close: () => new Promise((done) => server.close(done)),
  };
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

/**
 * A fresh Chromium. Every violation of the page policy is collected in
 * `violations`; `close()` fails when any was seen and not taken with
 * `takeViolations()`, so a file whose page breaks the policy fails.
 */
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
  context.setDefaultTimeout(scaled(10_000));
  let violations = [];
  await context.exposeBinding("__policyViolation", ({ page }, report) => {
    violations.push({ ...report, page: page.url() });
  });
  await context.addInitScript(() => {
    document.addEventListener("securitypolicyviolation", (event) => {
      globalThis.__policyViolation({
        directive: event.effectiveDirective,
        blocked: event.blockedURI,
        source: `${event.sourceFile}:${event.lineNumber}`,
        sample: event.sample,
      });
    });
  });
  return {
    context,
    get violations() {
      return violations;
    },
    takeViolations() {
      const taken = violations;
      violations = [];
      return taken;
    },
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
      if (violations.length > 0) {
        throw new Error(`the page broke its policy:\n${violations.map((v) => JSON.stringify(v)).join("\n")}`);
      }
    },
  };
}

/** Arms one-shot faults on the stand-in (see tools/dev-api/lib/faults.mjs). */
export async function armFault(...rules) {
  const answer = await fetch(`${standInUrl}/__test/faults`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(rules),
  });
  if (!answer.ok) throw new Error(`armFault: ${answer.status} ${await answer.text()}`);
}

/** Changes the stand-in's settings (reset by resetStandIn). */
export async function configureStandIn(settings) {
  const answer = await fetch(`${standInUrl}/__test/config`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(settings),
  });
  if (!answer.ok) throw new Error(`configureStandIn: ${answer.status} ${await answer.text()}`);
}

/** The logged API requests matching a method and a path pattern (":x" or "*" matches one segment). */
export async function standInCalls(method, pattern) {
  const want = pattern.split("/").filter(Boolean);
  const matches = (path) => {
    const have = path.split("/").filter(Boolean);
    return (
      have.length === want.length && want.every((part, i) => part === "*" || part.startsWith(":") || part === have[i])
    );
  };
  return (await standInRequests()).filter((r) => r.method === method && matches(r.path));
}

/**
 * One logged request matching a method and a path pattern, waited for: the entry at
 * `at` (from the end when negative; the last by default) among those `where` accepts.
 * A test that saw the page act reads the request it expects through this, never by
 * indexing a log read once: what the page shows does not prove the request was logged.
 */
export async function waitForStandInCall(method, pattern, { at = -1, where = () => true } = {}) {
  return until(async () => (await standInCalls(method, pattern)).filter(where).at(at), {
    what: `the stand-in's log to hold ${method} ${pattern}${at === -1 ? "" : ` [${at}]`}`,
  });
}

/**
 * A stand-in of the desktop shell for the page in Chromium: defines `isShell` and
 * `__SHELL_BRIDGE__` before the page loads and answers its commands from Node. The
 * frame's commands have defaults (keyring in memory, version, zoom, no update, the
 * opener recorded, `edevlet_get` played from the stand-in's e-Devlet scenario
 * table with the relay's rules); a test answers others with `shell.answer(command, fn)`, where
 * fn(args) returns the answer or throws an Error whose message is the rejection
 * text. Every call is logged with its arguments and time in `shell.calls`. A file posted to
 * the shell's save route is a `save_download` call whose `data` is the posted body (a Buffer).
 * Channels (`transformCallback`) are delivered with `shell.emit(id, payload)`.
 */
export async function installFakeShell(context, { version = "0.1.2" } = {}) {
  const keyring = new Map();
  const edevlet = createScenarioPlayer();
  const calls = [];
  const handlers = new Map();
  const defaults = {
    secure_get: ({ key }) => keyring.get(key) ?? null,
    secure_set: ({ key, value }) => void keyring.set(key, value),
    secure_delete: ({ key }) => void keyring.delete(key),
    "plugin:app|version": () => version,
    "plugin:webview|set_webview_zoom": () => null,
    "plugin:updater|check": () => null,
    "plugin:opener|open_url": () => null,
    "plugin:resources|close": () => null,
    computer_name: () => "Test-PC",
    list_printers: () => [],
    printer_status: () => null,
    edevlet_get: (args) => relayFromTable(edevlet, args),
  };
  let pages = [];
  await context.exposeBinding("__fakeShellInvoke", async ({ page }, command, args) => {
    if (!pages.includes(page)) pages.push(page);
    calls.push({ command, args, at: Date.now() });
    const handler = handlers.get(command) ?? defaults[command];
    if (!handler) return { error: `unknown command ${command}` };
    try {
      return { ok: (await handler(args ?? {})) ?? null };
    } catch (error) {
      return { error: error instanceof Error ? error.message : String(error) };
    }
  });
  await context.route("**/__save_download?*", async (route) => {
    const request = route.request();
    const name = new URL(request.url()).searchParams.get("name");
    const args = { name, data: request.postDataBuffer() ?? Buffer.alloc(0) };
    calls.push({ command: "save_download", args, at: Date.now() });
    let answer;
    try {
      const handler = handlers.get("save_download");
      answer = handler ? { ok: true, value: (await handler(args)) ?? null } : { ok: false, error: "no save_download" };
    } catch (error) {
      answer = { ok: false, error: error instanceof Error ? error.message : String(error) };
    }
    await route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(answer) });
  });
  await context.addInitScript(() => {
    const callbacks = new Map();
    let nextId = 1;
    globalThis.isShell = true;
    globalThis.__fakeShellDeliver = (id, payload) => callbacks.get(id)?.(payload);
    globalThis.__SHELL_BRIDGE__ = {
      metadata: { currentWebview: { label: "main" }, currentWindow: { label: "main" } },
      async invoke(command, args) {
        const answer = await globalThis.__fakeShellInvoke(command, JSON.parse(JSON.stringify(args ?? {})));
        if ("error" in answer) throw answer.error;
        return answer.ok;
      },
      transformCallback(callback, once) {
        const id = nextId++;
        callbacks.set(id, (payload) => {
          if (once) callbacks.delete(id);
          callback(payload);
        });
        return id;
      },
      unregisterCallback(id) {
        callbacks.delete(id);
      },
    };
  });
  return {
    keyring,
    calls,
    callsOf: (command) => calls.filter((c) => c.command === command),
    answer(command, fn) {
      handlers.set(command, fn);
    },
    async emit(id, payload) {
      pages = pages.filter((p) => !p.isClosed());
      await Promise.all(pages.map((p) => p.evaluate(([i, m]) => globalThis.__fakeShellDeliver(i, m), [id, payload])));
    },
  };
}

/** Fills and sends the sign-in form; waits for the signed-in frame unless told not to. */
export async function signIn(page, account, { waitForFrame = true } = {}) {
  await page.getByLabel("E-posta").fill(account.email);
  await page.getByLabel("Şifre").fill(account.password);
  await page.getByRole("button", { name: "Giriş yap" }).click();
  if (waitForFrame) await page.locator("aside.frame-sidebar").getByRole("link", { name: "Özet" }).waitFor();
}

/**
 * A fresh stand-in seed (unless `reset: false`, for records a test made since its own
 * reset) and a page signed in anew at `path`: local storage cleared (then given
 * `storage`), the stand-in given `settings` before the sign-in, the light scheme.
 */
export async function freshSignIn(page, siteUrl, account = seedAccounts.demo, path = "/", options = {}) {
  const { settings, storage = {}, reset = true } = options;
  if (reset) await resetStandIn();
  if (settings && Object.keys(settings).length > 0) await configureStandIn(settings);
  await page.emulateMedia({ colorScheme: "light" });
  await page.goto(siteUrl);
  await page.evaluate((items) => {
    localStorage.clear();
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
  await page.goto(siteUrl);
  await signIn(page, account);
  if (path !== "/") await page.goto(siteUrl + path);
}

/** In-app navigation to `route`, as a link would (no page load). */
export async function navigateInApp(page, route) {
  await page.evaluate((to) => {
    history.pushState(null, "", to);
    dispatchEvent(new PopStateEvent("popstate"));
  }, route);
}

/** The token of a seed account, for calling the stand-in directly from a test. */
export async function tokenOf(account) {
  const answer = await fetch(`${standInUrl}/auth/v1/token?grant_type=password`, {
    method: "POST",
    headers: { "content-type": "application/json", apikey: "test" },
    body: JSON.stringify(account),
  });
  return (await answer.json()).access_token;
}

/** Calls the stand-in's API as a user; answers {status, body}. */
export async function callApi(token, method, path, body, headers = {}) {
  const answer = await fetch(`${standInUrl}${path}`, {
    method,
    headers: {
      "content-type": "application/json",
      authorization: `Bearer ${token}`,
      "x-desktop-version": "0.1.2",
      ...headers,
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await answer.text();
  let parsed;
  try {
    parsed = text ? JSON.parse(text) : undefined;
  } catch {
    parsed = text;
  }
  return { status: answer.status, body: parsed, headers: answer.headers };
}

/**
 * The API as a seed account, below `prefix` (e.g. a shop's path): answers {status,
 * body, headers}. The token is fetched on first use and again after a 401, so the
 * caller outlives stand-in resets.
 */
export function apiAs(account, prefix = "") {
  let token;
  return async (method, path, body, headers) => {
    token ??= await tokenOf(account);
    const answer = await callApi(token, method, `${prefix}${path}`, body, headers);
    if (answer.status !== 401) return answer;
    token = await tokenOf(account);
    return callApi(token, method, `${prefix}${path}`, body, headers);
  };
}

/**
 * What the page's query cache holds: each query's key and whether it has data. Read
 * from the QueryClientProvider's props in React's own tree under #root, so the page
 * needs no hook for tests.
 */
export function cachedQueries(page) {
  return page.evaluate(() => {
    const root = document.getElementById("root");
    const containerKey = Object.keys(root ?? {}).find((k) => k.startsWith("__reactContainer$"));
    if (!containerKey) throw new Error("no React root on #root");
    const fibers = [root[containerKey]];
    for (let fiber = fibers.pop(); fiber; fiber = fibers.pop()) {
      const client = fiber.memoizedProps?.client;
      if (typeof client?.getQueryCache === "function") {
        return client
          .getQueryCache()
          .getAll()
          .map((query) => ({ key: query.queryKey, hasData: query.state.data !== undefined }));
      }
      fibers.push(fiber.sibling, fiber.child);
    }
    throw new Error("no QueryClientProvider under #root");
  });
}

/** Clears the stand-in's faults that are still armed. */
export async function clearFaults() {
  await fetch(`${standInUrl}/__test/faults`, { method: "DELETE" });
}

/**
 * The set-up a browser test file shares: the stand-in, the built page served, one
 * Chromium (with the fake shell bridge when `fakeShell`), its first page and the
 * artifacts directory. The returned object's `page`, `site`, `browser` and `shell` are
 * filled in `before`, which then hands it to `ready` and waits for it: a file's set-up
 * that needs them belongs there, since hooks at a file's top level do not wait for
 * one another. Each test fails when the page
 * broke its policy or threw during it; `after` closes everything.
 *
 * `suite.relaunch({ fakeShell })` swaps the browser for a fresh one, e.g. a plain
 * browser after tests in the shell.
 *
 * Options: `timeout` (the page's default wait, widened by the time scale), `viewport`, `permissions` granted to
 * the site, `ownStandIn` (a stand-in of the file's own on a free port, which the
 * page's requests to the built-in address and every helper here reach, so other
 * runs sharing 8787 cannot reset it mid-test).
 */
export function browserSuite(options = {}) {
  const { fakeShell = false, timeout, viewport, permissions, ownStandIn = false, ready = () => {} } = options;
  const suite = { page: undefined, site: undefined, browser: undefined, shell: undefined, pageErrors: [] };
  let standIn;
  let reported = 0;
  const launch = async (withShell) => {
    suite.browser = await launchBrowser();
    const { context } = suite.browser;
    if (timeout) context.setDefaultTimeout(scaled(timeout));
    if (permissions) await context.grantPermissions(permissions, { origin: suite.site.url });
    if (ownStandIn) await context.route(`${builtInStandInUrl}/**`, (route) => passOn(route, standIn.url));
    suite.shell = withShell ? await installFakeShell(context) : undefined;
    suite.page = context.pages()[0] ?? (await context.newPage());
    if (viewport) await suite.page.setViewportSize(viewport);
    suite.page.on("pageerror", (error) => suite.pageErrors.push(error.message));
  };
  /** Closes the browser and opens a fresh one, with or without the fake shell; answers the suite. */
  suite.relaunch = async ({ fakeShell: withShell = false } = {}) => {
    await suite.browser.close();
    await launch(withShell);
    return suite;
  };
  before(async () => {
    standIn = ownStandIn ? await startDevApi({ port: 0 }) : await ensureStandIn();
    if (ownStandIn) standInUrl = standIn.url;
    suite.site = await serveDist();
    await launch(fakeShell);
    await mkdir(artifactsDir, { recursive: true });
    await ready(suite);
  });
  afterEach(() => {
    const violations = suite.browser?.takeViolations() ?? [];
    const thrown = suite.pageErrors.slice(reported);
    reported = suite.pageErrors.length;
    assert.deepEqual(violations, [], "the page broke its policy");
    assert.deepEqual(thrown, [], "the page threw");
  });
  after(async () => {
    await suite.browser?.close();
    await suite.site?.close();
    await standIn?.close();
    standInUrl = builtInStandInUrl;
    assert.deepEqual(suite.pageErrors, [], "the page threw");
  });
  return suite;
}

/** Sends a request the page made to the built-in stand-in address to another stand-in. */
async function passOn(route, url) {
  try {
    const to = route.request().url().replace(builtInStandInUrl, url);
    await route.fulfill({ response: await route.fetch({ url: to }) });
  } catch {
    await route.abort("connectionfailed").catch(() => {});
  }
}

/** `artifacts/<name>-light.png` and `-dark.png` of the page as it stands, left light. */
export async function screenshots(page, name, { fullPage = false, settleMs = 0 } = {}) {
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    if (settleMs > 0) await page.waitForTimeout(settleMs);
    await page.screenshot({ path: join(artifactsDir, `${name}-${scheme}.png`), fullPage });
  }
  await page.emulateMedia({ colorScheme: "light" });
}
