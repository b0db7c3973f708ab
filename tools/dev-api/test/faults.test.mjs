// One-shot faults: the tests of lost answers and retries lean on these exactly.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts } from "../lib/seedIds.mjs";
import { privateStandIn } from "./support.mjs";

const api = privateStandIn();
const arm = (rule) => api.call("POST", "/__test/faults", { body: rule });

describe("faults", () => {
  it("answers a chosen error once, without running the request", async () => {
    const token = await api.tokenOf(seedAccounts.demo);
    await arm({ method: "PATCH", path: "/v1/me", respond: { status: 409, code: "conflict", details: { a: 1 } } });
    const refused = await api.call("PATCH", "/v1/me", { token, body: { fullName: "Yeni Ad" } });
    assert.deepEqual([refused.status, refused.body], [409, { error: { code: "conflict", details: { a: 1 } } }]);
    assert.equal((await api.call("GET", "/v1/me", { token })).body.user.name, "Ayşe Demir");
    const raw = await arm({ method: "GET", path: "/v1/me", respond: { status: 502, raw: "<html>" } });
    assert.equal(raw.status, 200);
    const answer = await api.call("GET", "/v1/me", { token });
    assert.deepEqual([answer.status, answer.body], [502, "<html>"]);
    assert.equal((await api.call("GET", "/v1/me", { token })).status, 200);
  });

  it("runs the request, then answers 500 or cuts the connection", async () => {
    const token = await api.tokenOf(seedAccounts.demo);
    await arm({ method: "PATCH", path: "/v1/me", after: "500" });
    assert.equal((await api.call("PATCH", "/v1/me", { token, body: { fullName: "Birinci" } })).status, 500);
    assert.equal((await api.call("GET", "/v1/me", { token })).body.user.name, "Birinci");
    await arm({ method: "PATCH", path: "/v1/me", after: "drop" });
    // The head arrives (so no client resends on its own); the body never does.
    const cut = await fetch(`${api.url}/v1/me`, {
      method: "PATCH",
      headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
      body: JSON.stringify({ fullName: "İkinci" }),
    });
    assert.equal(cut.status, 200);
    await assert.rejects(cut.text());
    assert.equal((await api.call("GET", "/v1/me", { token })).body.user.name, "İkinci");
  });

  it("holds an answer, matches any segment for :name, and logs bodies", async () => {
    const token = await api.tokenOf(seedAccounts.demo);
    await arm({ method: "GET", path: "/v1/shops/:shopId", holdMs: 300 });
    const started = Date.now();
    await api.call("GET", "/v1/shops/7a1f2e3d-4c5b-4a69-9786-000000000001", { token });
    assert.ok(Date.now() - started >= 290);
    await api.call("PATCH", "/v1/me", { token, body: { fullName: "Kayıtlı Ad" } });
    const { body } = await api.call("GET", "/__test/requests");
    assert.deepEqual(body.requests.at(-1).body, { fullName: "Kayıtlı Ad" });
    assert.ok(body.requests.some((r) => r.family === "auth" && r.path === "/auth/v1/token"));
  });

  it("refuses a malformed rule", async () => {
    assert.equal((await arm({ method: "GET", path: "v1/me", after: "500" })).status, 400);
    assert.equal((await arm({ method: "GET", path: "/v1/me" })).status, 400);
  });
});
