// What the stand-in's own tests share: a private stand-in on a free port, reset
// before each test, calls with a signed-in user's token, and the one wait helper
// (the browser tests take it from here too).
import { after, before, beforeEach } from "node:test";
import { startDevApi } from "../server.mjs";

/** Starts a private stand-in for the file's tests; `api.url` once started. */
export function privateStandIn() {
  const api = { url: "", state: null };
  let running;
  before(async () => {
    running = await startDevApi({ port: 0 });
    api.url = running.url;
    api.state = running.state;
  });
  after(() => running.close());
  // One retry: a kept-alive connection the server has just closed fails the first try.
  const reset = () => fetch(`${api.url}/__test/reset`, { method: "POST" });
  beforeEach(() => reset().catch(reset));

  api.tokenOf = async (account) => {
    const answer = await fetch(`${api.url}/auth/v1/token?grant_type=password`, {
      method: "POST",
      headers: { apikey: "k" },
      body: JSON.stringify(account),
    });
    return (await answer.json()).access_token;
  };

  api.call = async (method, path, { token, body, headers = {} } = {}) => {
    const answer = await fetch(`${api.url}${path}`, {
      method,
      headers: { ...(token ? { authorization: `Bearer ${token}` } : {}), ...headers },
      body: body === undefined ? undefined : typeof body === "string" ? body : JSON.stringify(body),
    });
    const text = await answer.text();
    let parsed;
    try {
      parsed = text ? JSON.parse(text) : undefined;
    } catch {
      parsed = text;
    }
    return { status: answer.status, headers: answer.headers, body: parsed };
  };
  return api;
}

/**
 * The one setting that widens every limit the tests wait with: TAMREL_TEST_TIME_SCALE
 * (a factor of at least 1, default 1), shared with the native tests and their page
 * probes. The limits are set for a busy two-core machine; a slower one raises the factor.
 */
export const timeScale = (() => {
  const value = Number(process.env.TAMREL_TEST_TIME_SCALE);
  return Number.isFinite(value) && value >= 1 ? value : 1;
})();

/** A wait's limit in ms, widened by the time scale. */
export const scaled = (ms) => Math.ceil(ms * timeScale);

/**
 * Waits until `check` answers something truthy and answers it, polling every
 * `every` ms. The default limit is generous: several test files share the machine.
 * The limit is widened by the time scale.
 */
export async function until(check, { timeout = 20_000, every = 50, what = "condition" } = {}) {
  const end = Date.now() + scaled(timeout);
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, every));
  }
}
