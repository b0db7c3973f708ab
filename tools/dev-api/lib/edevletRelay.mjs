// The e-Devlet IMEI query as the native relay would relay it, played from the
// scenario table (edevlet-scenarios.json): for browser tests' fake shell and for the
// loopback TLS server of the native tests. Each lookup's first request starts its
// IMEI's steps over; every later request takes the next step, the last repeating.
import { readFileSync } from "node:fs";

const table = JSON.parse(readFileSync(new URL("../edevlet-scenarios.json", import.meta.url), "utf8"));

export const EDEVLET_PREFIX = table.prefix;
export const RELAY_LIMIT_MS = 10_000;
export const RELAY_BODY_LIMIT = 65_536;
export const edevletScenarios = table.scenarios;

/** The IMEI of a scenario by its name. */
export function scenarioImei(name) {
  const found = Object.entries(edevletScenarios).find(([, scenario]) => scenario.name === name);
  if (!found) throw new Error(`no e-Devlet scenario named ${name}`);
  return found[0];
}

/** A player of the table: step(url) gives {status, body (text), delayMs}. */
export function createScenarioPlayer() {
  const position = new Map();
  return {
    step(url) {
      const query = new URL(url).searchParams;
      const imei = query.get("txtImei") ?? "";
      const scenario = edevletScenarios[imei];
      if (!scenario) return { status: 200, body: JSON.stringify({ TURKIYESESSIONID: "none", return: false, login: 0 }), delayMs: 0 };
      const index = query.get("async") === "1" ? (position.get(imei) ?? 0) + 1 : 0;
      position.set(imei, index);
      const step = scenario.steps[Math.min(index, scenario.steps.length - 1)];
      const body =
        step.body !== undefined ? JSON.stringify(step.body) : step.bodyBytes !== undefined ? "x".repeat(step.bodyBytes) : step.bodyText;
      return { status: step.status, body, delayMs: step.delayMs ?? 0 };
    },
  };
}

/**
 * The relay's answer to `edevlet_get` {url, session}: {status, body} or a thrown
 * Error with the relay's text, after the step's delay (at most the relay's 10 s).
 */
export async function relayFromTable(player, { url }) {
  if (typeof url !== "string" || !url.startsWith(EDEVLET_PREFIX)) throw new Error("url_not_allowed");
  const { status, body, delayMs } = player.step(url);
  if (delayMs >= RELAY_LIMIT_MS) {
    await new Promise((resolve) => setTimeout(resolve, RELAY_LIMIT_MS));
    throw new Error("Timeout was reached");
  }
  if (delayMs > 0) await new Promise((resolve) => setTimeout(resolve, delayMs));
  if (Buffer.byteLength(body) > RELAY_BODY_LIMIT) throw new Error("response_too_large");
  return { status, body };
}
