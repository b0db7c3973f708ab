// Income and expense entries: scope by role and branch, the body's rules, paging
// with month totals, voids, and the idempotent create the till relies on.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { istanbulDay } from "../lib/clock.mjs";
import { seedAccounts, seedIds } from "../lib/state.mjs";
import { privateStandIn } from "./support.mjs";

const api = privateStandIn();
const { tokenOf, call } = api;

const base = `/v1/shops/${seedIds.teknoShop}/money-entries`;
const goodBody = { branchId: seedIds.teknoMerkez, kind: "expense", category: "rent", amount: 125_075, method: "cash" };

describe("money entries", () => {
  it("pages newest first with month totals that leave voided entries out, none when sorted by amount", async () => {
    const token = await tokenOf(seedAccounts.demo);
    await call("POST", "/__test/config", { body: { pageSize: 40 } });
    const first = await call("GET", `${base}?sort=newest`, { token });
    assert.equal(first.status, 200);
    assert.equal(first.body.entries.length, 40);
    assert.equal(first.body.next, 40);
    const days = first.body.entries.map((e) => e.occurredOn);
    assert.deepEqual(days, [...days].sort().reverse());
    const months = new Set(days.map((d) => d.slice(0, 7)));
    assert.deepEqual(first.body.months.map((m) => m.month).sort(), [...months].sort());
    const state = api.state;
    const month = first.body.months[0];
    const expected = { income: 0, expense: 0 };
    for (const e of state.moneyEntries) {
      if (e.shopId === seedIds.teknoShop && !e.voidedAt && e.occurredOn.startsWith(month.month)) expected[e.kind] += e.amount;
    }
    assert.deepEqual({ income: month.income, expense: month.expense }, expected);
    const byAmount = await call("GET", `${base}?sort=amountDesc&kind=income`, { token });
    assert.equal(byAmount.body.months, undefined);
    assert.ok(byAmount.body.entries.every((e, i, all) => e.kind === "income" && (i === 0 || all[i - 1].amount >= e.amount)));
  });

  it("filters by a fixed code or a custom name and refuses bad query values", async () => {
    const token = await tokenOf(seedAccounts.demo);
    const rent = await call("GET", `${base}?kind=expense&category=rent`, { token });
    assert.ok(rent.body.entries.length > 0 && rent.body.entries.every((e) => e.category === "rent"));
    const names = await call("GET", `${base}/categories?kind=income`, { token });
    assert.ok(names.body.categories.includes("Kılıf baskı hizmeti"));
    const custom = await call("GET", `${base}?kind=income&category=${encodeURIComponent("Kılıf baskı hizmeti")}`, { token });
    assert.ok(custom.body.entries.length > 0 && custom.body.entries.every((e) => e.customCategory === "Kılıf baskı hizmeti"));
    for (const query of ["sort=cheapest", "kind=both", "month=2025-13", "offset=-1", "offset=abc"]) {
      const answer = await call("GET", `${base}?${query}`, { token });
      assert.equal(answer.status, 400, query);
      assert.equal(answer.body.error.code, "validation_failed", query);
    }
  });

  it("staff see only their own entries of today; x-branch-id narrows an owner's list", async () => {
    const staff = await tokenOf(seedAccounts.staff);
    const mine = await call("GET", base, { token: staff });
    assert.equal(mine.body.entries.length, 3);
    assert.ok(mine.body.entries.every((e) => e.by === "Ali Kaya" && e.occurredOn === istanbulDay(new Date())));
    const owner = await tokenOf(seedAccounts.demo);
    const kadikoy = await call("GET", `${base}?sort=oldest`, { token: owner, headers: { "x-branch-id": seedIds.teknoKadikoy } });
    assert.ok(kadikoy.body.entries.every((e) => e.branch === "Kadıköy"));
    const hidden = await call("GET", base, { token: staff, headers: { "x-branch-id": seedIds.teknoMerkez } });
    assert.equal(hidden.status, 403);
  });

  it("creates by the body's rules", async () => {
    const token = await tokenOf(seedAccounts.demo);
    const tomorrow = new Date(Date.now() + 86_400_000);
    const cases = [
      [{}, 201],
      [{ amount: 0 }, 400],
      [{ amount: 2.5 }, 400],
      [{ amount: 1_000_000_001 }, 400],
      [{ category: "line" }, 400],
      [{ category: "custom", customCategory: "  Reklam   panosu " }, 201, { customCategory: "Reklam panosu" }],
      [{ category: "custom", customCategory: "x".repeat(41) }, 400],
      [{ category: "custom", customCategory: "   " }, 400],
      [{ occurredOn: istanbulDay(tomorrow) }, 400],
      [{ occurredOn: "2025-02-30" }, 400],
      [{ branchId: seedIds.teknoDepo }, 400],
      [{ branchId: undefined }, 400],
      [{ note: "y".repeat(501) }, 400],
    ];
    for (const [change, status, expect] of cases) {
      const answer = await call("POST", base, { token, body: { ...goodBody, ...change } });
      assert.equal(answer.status, status, JSON.stringify(change));
      if (status === 201) {
        assert.equal(answer.body.entry.occurredOn, istanbulDay(new Date()));
        assert.equal(answer.body.entry.by, "Ayşe Demir");
        if (expect) assert.equal(answer.body.entry.customCategory, expect.customCategory);
      }
    }
  });

  it("a retried create under one key makes one entry; another body under it is refused", async () => {
    const token = await tokenOf(seedAccounts.demo);
    const headers = { "idempotency-key": "money-key-0001" };
    const first = await call("POST", base, { token, body: goodBody, headers });
    const again = await call("POST", base, { token, body: goodBody, headers });
    assert.equal(first.status, 201);
    assert.equal(again.body.entry.id, first.body.entry.id);
    const changed = await call("POST", base, { token, body: { ...goodBody, amount: 99 }, headers });
    assert.equal(changed.status, 422);
    assert.equal(api.state.moneyEntries.filter((e) => e.amount === 125_075).length, 1);
  });

  it("voids once with a trimmed reason; again is already_voided", async () => {
    const token = await tokenOf(seedAccounts.demo);
    const { body } = await call("POST", base, { token, body: goodBody });
    const path = `${base}/${body.entry.id}/void`;
    assert.equal((await call("POST", path, { token, body: { reason: "   " } })).status, 400);
    const voided = await call("POST", path, { token, body: { reason: "  Mükerrer kayıt " } });
    assert.equal(voided.status, 200);
    assert.equal(voided.body.entry.voidReason, "Mükerrer kayıt");
    const again = await call("POST", path, { token, body: { reason: "tekrar" } });
    assert.deepEqual([again.status, again.body.error.code], [409, "already_voided"]);
  });

  it("the fixed clock moves today", async () => {
    await call("POST", "/__test/config", { body: { now: "2026-03-01T21:30:00Z" } });
    const token = await tokenOf(seedAccounts.demo);
    const answer = await call("POST", base, { token, body: goodBody });
    assert.equal(answer.body.entry.occurredOn, "2026-03-02");
    assert.equal(answer.body.entry.createdAt, "2026-03-01T21:30:00.000Z");
  });
});
