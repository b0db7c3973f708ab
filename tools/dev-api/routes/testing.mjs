// Test-only routes: reset the state, change the stand-in's settings, read the
// "e-mails" it sent, see the requests the page made, and arm one-shot faults.
import { istanbulDay, nowOf } from "../lib/clock.mjs";
import { checkFault } from "../lib/faults.mjs";
import { HttpError } from "../lib/http.mjs";
import { defaultConfig, resetState } from "../lib/state.mjs";
import { seedDealVolume } from "./deals.mjs";

const VOLUME_COUNTS = { products: 60_000, sales: 200_000, purchases: 60_000, seed: 1_000_000 };

export function testRoutes(router, state) {
  router.add("POST", "/__test/reset", () => {
    resetState(state);
    return { body: { ok: true } };
  });

  // A fresh state with a shop's worth of history: {products, sales, purchases, seed}, each optional.
  router.add("POST", "/__test/seed", ({ body }) => {
    const counts = {};
    for (const [key, value] of Object.entries(body ?? {})) {
      if (!(key in VOLUME_COUNTS) || !Number.isInteger(value) || value < 0 || value > VOLUME_COUNTS[key]) {
        throw new HttpError(400, "validation_failed", { field: key });
      }
      counts[key] = value;
    }
    resetState(state);
    return { body: seedDealVolume(state, counts) };
  });

  router.add("GET", "/__test/config", () => ({ body: state.config }));

  router.add("POST", "/__test/config", ({ body }) => {
    const known = defaultConfig();
    for (const [key, value] of Object.entries(body ?? {})) {
      if (!(key in known)) throw new HttpError(400, "validation_failed", { field: key });
      state.config[key] = value;
    }
    // A family's fixed `today` follows a fixed clock.
    if (body?.now && "today" in known && !("today" in body)) state.config.today = istanbulDay(nowOf(state));
    return { body: state.config };
  });

  router.add("GET", "/__test/mail", ({ query }) => {
    const to = String(query.get("to") ?? "").trim().toLowerCase();
    const mail = state.mail.findLast((m) => m.to === to);
    if (!mail) throw new HttpError(404, "not_found");
    return { body: mail };
  });

  router.add("GET", "/__test/requests", () => ({ body: { requests: state.requests } }));

  router.add("DELETE", "/__test/requests", () => {
    state.requests = [];
    return { status: 204 };
  });

  router.add("POST", "/__test/faults", ({ body }) => {
    const rules = (Array.isArray(body) ? body : [body]).map(checkFault);
    state.faults.push(...rules);
    return { body: { faults: state.faults } };
  });

  router.add("DELETE", "/__test/faults", () => {
    state.faults = [];
    return { status: 204 };
  });
}
