// One-shot fault rules for tests (POST /__test/faults). A rule names a method and a
// path (":name" or "*" segments match any one segment) and what the next matching
// request meets:
//   {respond: {status, code?, details?, raw?}}  answer this without running the request
//   {after: "500"}                              run the request, then answer 500 internal
//   {after: "drop"}                             run the request, then cut its answer half-way
//   {holdMs, when?: "before" | "after"}         wait before running it, or after (the default)
// `times` (default 1) is how many requests the rule meets before it is spent.
import { apiError } from "./http.mjs";

const ACTIONS = ["respond", "after", "holdMs"];

export function checkFault(rule) {
  const ok =
    rule &&
    typeof rule.method === "string" &&
    typeof rule.path === "string" &&
    rule.path.startsWith("/") &&
    ACTIONS.some((action) => rule[action] !== undefined) &&
    (rule.after === undefined || rule.after === "500" || rule.after === "drop") &&
    (rule.holdMs === undefined || (Number.isInteger(rule.holdMs) && rule.holdMs >= 0 && rule.holdMs <= 120_000)) &&
    (rule.respond === undefined || Number.isInteger(rule.respond.status));
  if (!ok) throw apiError(400, "validation_failed", { field: "fault" });
  return { times: 1, when: "after", ...rule, method: rule.method.toUpperCase() };
}

function pathMatches(pattern, pathname) {
  const want = pattern.split("/").filter(Boolean);
  const have = pathname.split("/").filter(Boolean);
  return want.length === have.length && want.every((part, i) => part === "*" || part.startsWith(":") || part === have[i]);
}

/** The rule the request meets, spent by one use; null when none. */
export function takeFault(state, method, pathname) {
  const index = state.faults.findIndex((rule) => rule.method === method && pathMatches(rule.path, pathname));
  if (index < 0) return null;
  const rule = state.faults[index];
  rule.times -= 1;
  if (rule.times <= 0) state.faults.splice(index, 1);
  return rule;
}
