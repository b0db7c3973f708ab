// The stand-in's own rules that the page's tests take for granted: CORS for the
// page's origins only, 401 only for a bad token, the error body, paging, and the
// account routes of onboarding and settings.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { paginate } from "../lib/http.mjs";
import { seedAccounts, seedIds } from "../lib/state.mjs";
import { isAllowedOrigin } from "../server.mjs";
import { privateStandIn } from "./support.mjs";

const api = privateStandIn();
const { tokenOf, call } = api;

describe("CORS", () => {
  it("admits the page's origins and no others", () => {
    for (const origin of ["shell://localhost", "http://127.0.0.1:4173", "http://localhost:1420", "http://localhost"]) {
      assert.equal(isAllowedOrigin(origin), true, origin);
    }
    for (const origin of ["https://evil.example", "http://127.0.0.1.evil.example", "shell://evil", "null", undefined]) {
      assert.equal(isAllowedOrigin(origin), false, String(origin));
    }
  });

  it("answers a preflight with the asked headers", async () => {
    const answer = await fetch(`${api.url}/v1/me`, {
      method: "OPTIONS",
      headers: { origin: "shell://localhost", "access-control-request-headers": "authorization, x-branch-id" },
    });
    assert.equal(answer.status, 204);
    assert.equal(answer.headers.get("access-control-allow-origin"), "shell://localhost");
    assert.equal(answer.headers.get("access-control-allow-headers"), "authorization, x-branch-id");
  });
});

describe("tokens", () => {
  it("401 with the API's error body for a missing, forged or revoked token", async () => {
    const token = await tokenOf(seedAccounts.demo);
    const forged = token.slice(0, -2) + (token.endsWith("AA") ? "BB" : "AA");
    for (const bad of [undefined, "garbage", forged]) {
      const answer = await call("GET", "/v1/me", { token: bad });
      assert.deepEqual([answer.status, answer.body], [401, { error: { code: "unauthorized" } }]);
    }
    await call("POST", "/auth/v1/logout", { token, headers: { apikey: "k" } });
    assert.equal((await call("GET", "/v1/me", { token })).status, 401);
  });

  it("a signed-in user without access gets 404 shop_not_found, not 401", async () => {
    const token = await tokenOf(seedAccounts.newcomer);
    const answer = await call("GET", `/v1/shops/${seedIds.teknoShop}`, { token });
    assert.deepEqual([answer.status, answer.body.error.code], [404, "shop_not_found"]);
  });
});

describe("app_outdated", () => {
  it("answers every API route below the minimum version", async () => {
    await call("POST", "/__test/config", { body: { minDesktopVersion: "0.2.0" } });
    const token = await tokenOf(seedAccounts.demo);
    const old = await call("GET", "/v1/me", { token, headers: { "x-desktop-version": "0.1.2" } });
    assert.deepEqual([old.status, old.body.error.code], [403, "app_outdated"]);
    const current = await call("GET", "/v1/me", { token, headers: { "x-desktop-version": "0.10.0" } });
    assert.equal(current.status, 200);
  });
});

describe("paging", () => {
  const items = Array.from({ length: 120 }, (_, i) => i);
  const query = (offset) => new URLSearchParams(offset === undefined ? "" : { offset });

  it("pages by offset and answers next, null on the last page", () => {
    assert.deepEqual([paginate(items, query()).page.length, paginate(items, query()).next], [50, 50]);
    assert.equal(paginate(items, query("50")).next, 100);
    assert.deepEqual([paginate(items, query("100")).page.length, paginate(items, query("100")).next], [20, null]);
  });

  it("refuses offsets that are no integer from 0 to 5000", () => {
    for (const bad of ["-1", "2.5", "5001", "abc"]) assert.throws(() => paginate(items, query(bad)), { code: "validation_failed" });
  });
});

describe("onboarding and settings routes", () => {
  it("creates a shop with its first branch and makes the user its owner", async () => {
    const token = await tokenOf(seedAccounts.newcomer);
    const created = await call("POST", "/v1/shops", {
      token,
      body: { name: "  Tekno GSM 2 ", businessType: "computer", branchName: "Merkez", modules: ["products", "repairs", "products"] },
    });
    assert.equal(created.status, 201);
    assert.deepEqual(created.body.shop.modules, ["repairs", "products"]);
    assert.equal(created.body.branches.length, 1);
    const me = await call("GET", "/v1/me", { token });
    assert.deepEqual(me.body.memberships, [{ shopId: created.body.shop.id, shopName: "Tekno GSM 2", role: "owner" }]);
  });

  it("joins by invitation code once; a member or a used code is refused", async () => {
    const owner = await tokenOf(seedAccounts.demo);
    const invitation = await call("POST", `/v1/shops/${seedIds.maviShop}/invitations`, {
      token: owner,
      body: { role: "staff", branchIds: [seedIds.maviMerkez] },
    });
    const newcomer = await tokenOf(seedAccounts.newcomer);
    const joined = await call("POST", "/v1/invitations/accept", { token: newcomer, body: { code: ` ${invitation.body.code.toLowerCase()} ` } });
    assert.deepEqual(joined.body, { shopId: seedIds.maviShop });
    const again = await call("POST", "/v1/invitations/accept", { token: newcomer, body: { code: invitation.body.code } });
    assert.deepEqual([again.status, again.body.error.code], [404, "invitation_invalid"]);
    const member = await call("POST", "/v1/invitations/accept", { token: owner, body: { code: "ABCDEFGH" } });
    assert.equal(member.body.error.code, "invitation_invalid");
  });

  it("keeps one open branch", async () => {
    const token = await tokenOf(seedAccounts.demo);
    const answer = await call("POST", `/v1/shops/${seedIds.maviShop}/branches/${seedIds.maviMerkez}/close`, { token });
    assert.deepEqual([answer.status, answer.body.error.code], [409, "last_branch"]);
  });

  it("shows staff only their own open branches and counts every open one", async () => {
    const token = await tokenOf(seedAccounts.staff);
    const answer = await call("GET", `/v1/shops/${seedIds.teknoShop}`, { token });
    assert.deepEqual(answer.body.branches.map((b) => b.name), ["Kadıköy"]);
    assert.equal(answer.body.branchCount, 3);
    const members = await call("GET", `/v1/shops/${seedIds.teknoShop}/members`, { token });
    assert.deepEqual([members.status, members.body.error.code], [403, "forbidden"]);
  });
});
