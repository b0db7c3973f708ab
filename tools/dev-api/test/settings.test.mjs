// The settings routes as the settings screens rely on them: branch phones typed as
// people type them, the profile's phone cleared by leaving it out, the manager's edit
// rule on the branches the shop answer lists, the seeded join codes and their
// lifetime, and the auth service's calls in the log and under faults.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds, seedInvitations } from "../lib/state.mjs";
import { privateStandIn } from "./support.mjs";

const api = privateStandIn();
const { tokenOf } = api;
const call = (method, path, { token, body } = {}) => api.call(method, path, { token, body, headers: { apikey: "k" } });

const branchPath = `/v1/shops/${seedIds.teknoShop}/branches/${seedIds.teknoKadikoy}`;

describe("branch edit", () => {
  it("stores a phone typed in any accepted form in E.164, and a blank clears it", async () => {
    const token = await tokenOf(seedAccounts.demo);
    for (const [typed, stored] of [
      ["0232 111 22 33", "+902321112233"],
      ["+90 (216) 555 44 33", "+902165554433"],
      ["", null],
      ["   ", null],
    ]) {
      const answer = await call("PATCH", branchPath, { token, body: { name: "Kadıköy", phone: typed, address: "" } });
      assert.equal(answer.status, 200, typed);
      const branch = answer.body.branches.find((b) => b.id === seedIds.teknoKadikoy);
      assert.equal(branch.phone, stored, typed);
      assert.equal(branch.address, null);
    }
  });

  it("refuses what the phone rule refuses and changes nothing", async () => {
    const token = await tokenOf(seedAccounts.demo);
    for (const typed of ["0132 111 22 33", "12345", "+1 23"]) {
      const answer = await call("PATCH", branchPath, { token, body: { name: "Yeni ad", phone: typed } });
      assert.deepEqual([answer.status, answer.body.error.code, answer.body.error.details], [400, "validation_failed", { field: "phone" }]);
    }
    const shop = await call("GET", `/v1/shops/${seedIds.teknoShop}`, { token });
    assert.equal(shop.body.branches.find((b) => b.id === seedIds.teknoKadikoy).name, "Kadıköy");
  });
});

describe("profile", () => {
  it("replaces name and phone: a body without phone clears the stored one", async () => {
    const token = await tokenOf(seedAccounts.demo);
    const changed = await call("PATCH", "/v1/me", { token, body: { fullName: "Ayşe Demir", phone: "+905551112233" } });
    assert.equal(changed.body.user.phone, "+905551112233");
    const cleared = await call("PATCH", "/v1/me", { token, body: { fullName: "Ayşe Yılmaz" } });
    assert.deepEqual([cleared.body.user.name, cleared.body.user.phone], ["Ayşe Yılmaz", null]);
    const me = await call("GET", "/v1/me", { token });
    assert.equal(me.body.user.phone, null);
  });
});

describe("team", () => {
  const membersPath = `/v1/shops/${seedIds.teknoShop}/members`;

  it("seeds Tekno GSM's team with its branches", async () => {
    const token = await tokenOf(seedAccounts.demo);
    const { body } = await call("GET", membersPath, { token });
    const byName = Object.fromEntries(body.members.map((m) => [m.name, [m.role, m.branchIds]]));
    assert.deepEqual(byName, {
      "Ayşe Demir": ["owner", []],
      "Ali Kaya": ["staff", [seedIds.teknoKadikoy]],
      "Zeynep Arslan": ["manager", [seedIds.teknoMerkez, seedIds.teknoKadikoy]],
      "Mehmet Öztürk": ["staff", [seedIds.teknoBornova]],
      "Elif Şahin": ["staff", [seedIds.teknoKadikoy, seedIds.teknoBornova]],
      "Can Yıldız": ["staff", [seedIds.teknoMerkez, seedIds.teknoDepo]],
    });
  });

  it("lets a manager edit only staff within the open branches the shop answer lists", async () => {
    const token = await tokenOf(seedAccounts.manager);
    const shop = await call("GET", `/v1/shops/${seedIds.teknoShop}`, { token });
    assert.deepEqual(shop.body.branches.map((b) => b.name), ["Merkez", "Kadıköy"]);
    const { body } = await call("GET", membersPath, { token });
    const idOf = (name) => body.members.find((m) => m.name === name).id;
    const edit = (name, change) => call("PATCH", `${membersPath}/${idOf(name)}`, { token, body: change });

    const ali = await edit("Ali Kaya", { branchIds: [seedIds.teknoMerkez, seedIds.teknoKadikoy] });
    assert.equal(ali.status, 200);
    // Can works in the closed depot too, which the manager's answer does not list.
    for (const name of ["Can Yıldız", "Elif Şahin", "Mehmet Öztürk", "Ayşe Demir", "Zeynep Arslan"]) {
      assert.equal((await edit(name, { branchIds: [seedIds.teknoMerkez] })).status, 403, name);
    }
    const role = await edit("Ali Kaya", { role: "manager" });
    assert.deepEqual([role.status, role.body.error.details], [400, { field: "role" }]);
  });
});

describe("invitations", () => {
  const invitationsPath = `/v1/shops/${seedIds.teknoShop}/invitations`;

  it("lists the two pending seeded codes, not the expired or the used one", async () => {
    const token = await tokenOf(seedAccounts.demo);
    const { body } = await call("GET", invitationsPath, { token });
    assert.deepEqual(
      body.invitations.map((i) => [i.code, i.role]).sort(),
      [
        [seedInvitations.staff.code, "staff"],
        [seedInvitations.manager.code, "manager"],
      ],
    );
    const newcomer = await tokenOf(seedAccounts.newcomer);
    for (const code of [seedInvitations.expired.code, seedInvitations.used.code]) {
      const answer = await call("POST", "/v1/invitations/accept", { token: newcomer, body: { code } });
      assert.equal(answer.body.error.code, "invitation_invalid", code);
    }
  });

  it("gives new codes the configured lifetime", async () => {
    await call("POST", "/__test/config", { body: { invitationHours: 20 } });
    const token = await tokenOf(seedAccounts.demo);
    const before = Date.now();
    const made = await call("POST", invitationsPath, { token, body: { role: "staff", branchIds: [seedIds.teknoBornova] } });
    const hours = (Date.parse(made.body.expiresAt) - before) / 3_600_000;
    assert.ok(hours > 19.9 && hours < 20.1, String(hours));
  });
});

describe("auth service calls", () => {
  it("are logged as the auth family, and a one-shot fault reaches the sign-out", async () => {
    const token = await tokenOf(seedAccounts.demo);
    await call("POST", "/__test/faults", { body: { method: "POST", path: "/auth/v1/logout", respond: { status: 500 } } });
    const failed = await call("POST", "/auth/v1/logout", { token });
    assert.equal(failed.status, 500);
    const again = await call("POST", "/auth/v1/logout", { token });
    assert.equal(again.status, 204);
    const { body } = await call("GET", "/__test/requests");
    const auth = body.requests.filter((r) => r.family === "auth").map((r) => `${r.method} ${r.path}`);
    assert.deepEqual(auth, ["POST /auth/v1/token", "POST /auth/v1/logout", "POST /auth/v1/logout"]);
  });
});
