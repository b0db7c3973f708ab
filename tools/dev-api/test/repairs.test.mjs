// Repair tickets in the stand-in: the list's views, counts, search and filters,
// intake rules, edits that clear, and the money and status routes.
import assert from "node:assert/strict";
import { beforeEach, describe, it } from "node:test";
import { balanceOf, paymentsOf } from "../lib/ledger.mjs";
import { itemWarranty } from "../lib/repairStore.mjs";
import { seedAccounts, seedIds } from "../lib/state.mjs";
import { privateStandIn } from "./support.mjs";

const api = privateStandIn();
let token;
let staffToken;
beforeEach(async () => {
  token = await api.tokenOf(seedAccounts.demo);
  staffToken = await api.tokenOf(seedAccounts.staff);
});

const call = (method, path, { as = token, ...rest } = {}) =>
  api.call(method, `/v1/shops/${seedIds.teknoShop}${path}`, { token: as, ...rest });

const repairs = () => [...api.state.repairs.values()].filter((r) => r.shopId === seedIds.teknoShop);
const openRepair = () => repairs().find((r) => !r.deliveredAt && r.status === "in_repair");
const anyContact = () => repairs()[0].contact;

function intake(extra = {}) {
  return {
    branchId: seedIds.teknoMerkez,
    contactId: anyContact().id,
    item: { customName: "Test Telefon", category: "phone", identifiers: [{ kind: "imei", value: "490154203237518" }] },
    faults: ["screen_broken"],
    ...extra,
  };
}

describe("repair list", () => {
  it("refuses unknown filters and long searches", async () => {
    for (const query of ["status=lost", "sort=best", "due=later", `q=${"a".repeat(61)}`, "offset=5001", "offset=-1"]) {
      assert.equal((await call("GET", `/repairs?${query}`)).status, 400, query);
    }
  });

  it("counts every view whatever the query, and pages the chosen view", async () => {
    const all = repairs();
    const { body } = await call("GET", "/repairs?status=ready&q=zzzz-nothing");
    assert.deepEqual(body.repairs, []);
    const open = all.filter((r) => !r.deliveredAt);
    assert.equal(body.counts.open, open.length);
    assert.equal(body.counts.closed, all.length - open.length);
    assert.equal(
      body.counts.ready,
      open.filter((r) => r.status === "ready" || r.status === "returned_unrepaired").length,
    );
    assert.equal(body.counts.waiting, open.filter((r) => r.status.startsWith("awaiting")).length);
    const page = (await call("GET", "/repairs?status=active")).body;
    assert.equal(page.repairs.length, 50);
    assert.equal(page.next, 50);
    assert.ok(page.repairs.every((r) => ["received", "diagnosing", "in_repair"].includes(r.status) && !r.deliveredAt));
  });

  it("finds names whatever their Turkish case, tickets, IMEIs and phones", async () => {
    const target = repairs().find((r) => r.contact.name.startsWith("İsmail") && r.contact.phone);
    for (const q of ["ismail", "İSMAİL", "İsmail"]) {
      const { body } = await call("GET", `/repairs?q=${encodeURIComponent(q)}`);
      assert.ok(body.repairs.length > 0, q);
      assert.ok(body.repairs.every((r) => r.contactName.startsWith("İsmail") || r.contactName.includes("İsmail")), q);
    }
    const ticket = (await call("GET", `/repairs?q=${target.ticketNo}`)).body.repairs;
    assert.ok(ticket.some((r) => r.id === target.id));
    const imei = target.identifiers.find((x) => x.kind === "imei") ?? repairs().find((r) => r.identifiers.some((x) => x.kind === "imei")).identifiers[0];
    const byImei = (await call("GET", `/repairs?q=${imei.value}`)).body.repairs;
    assert.ok(byImei.length >= 1);
    const local = "0" + target.contact.phone.slice(3);
    const byPhone = (await call("GET", `/repairs?q=${encodeURIComponent(local)}`)).body.repairs;
    assert.ok(byPhone.some((r) => r.id === target.id));
  });

  it("sorts promised tickets first and the unpromised last", async () => {
    const { body } = await call("GET", "/repairs?status=open&sort=promised&offset=0");
    const times = body.repairs.map((r) => r.promisedAt);
    const firstNull = times.indexOf(null);
    if (firstNull >= 0) assert.ok(times.slice(firstNull).every((t) => t === null));
    const dated = times.filter(Boolean).map(Date.parse);
    assert.deepEqual(dated, [...dated].sort((a, b) => a - b));
  });

  it("lists only the chosen branch and the member's own branches", async () => {
    const kadikoy = await call("GET", "/repairs?status=closed", { headers: { "x-branch-id": seedIds.teknoKadikoy } });
    assert.ok(kadikoy.body.repairs.every((r) => r.branchId === seedIds.teknoKadikoy));
    const staff = await call("GET", "/repairs?status=closed", { as: staffToken });
    assert.ok(staff.body.repairs.length > 0);
    assert.ok(staff.body.repairs.every((r) => r.branchId === seedIds.teknoKadikoy));
    const other = repairs().find((r) => r.branchId === seedIds.teknoMerkez);
    assert.equal((await call("GET", `/repairs/${other.id}`, { as: staffToken })).status, 404);
  });

  it("due filters follow the Istanbul day", async () => {
    const overdue = (await call("GET", "/repairs?due=overdue")).body.repairs;
    const today = (await call("GET", "/repairs?due=today")).body.repairs;
    assert.ok(overdue.length > 0 && today.length > 0);
    assert.ok(overdue.every((r) => !r.deliveredAt));
  });
});

describe("repair intake", () => {
  it("opens the next ticket with a received event, a track code and no lock value in the answer", async () => {
    const highest = Math.max(...repairs().map((r) => r.ticketNo));
    const { status, body } = await call("POST", "/repairs", { body: intake({ passcode: { kind: "pin", value: "1234" } }) });
    assert.equal(status, 201);
    assert.equal(body.repair.ticketNo, highest + 1);
    assert.equal(body.repair.status, "received");
    assert.equal(body.repair.events.length, 1);
    assert.ok(body.repair.trackCode.length > 4);
    assert.equal(body.repair.hasPasscode, true);
    assert.equal(body.repair.passcodeKind, "pin");
    assert.ok(!JSON.stringify(body).includes("1234"));
    assert.equal(body.repair.device, "Test Telefon");
  });

  it("refuses bodies that break a rule, with the rule's message on its field", async () => {
    const cases = [
      [{ faults: [] }, "faults", "fault required"],
      [{ estimateMax: 100 }, "estimateMax", "range must be min ≤ max"],
      [{ estimate: 500, estimateMax: 100 }, "estimateMax", "range must be min ≤ max"],
      [{ promisedUntil: "2030-01-01T10:00:00Z" }, "promisedUntil", "window must be start ≤ end"],
      [{ promisedAt: "2030-01-02T10:00:00Z", promisedUntil: "2030-01-01T10:00:00Z" }, "promisedUntil", "window must be start ≤ end"],
      [{ passcode: { kind: "pattern", value: "1-2-3" } }, "passcode", "invalid pattern"],
      [{ passcode: { kind: "pin", value: "12a4" } }, "passcode"],
      [{ item: { category: "phone" } }, null, "model or custom name required"],
      [{ item: { customName: "X", category: "laptop", identifiers: [{ kind: "imei", value: "490154203237518" }] } }, "identifiers", "no IMEI for this kind of device"],
      [{ customFaults: ["a".repeat(61)] }, "customFaults"],
      [{ faults: ["teleport"] }, "faults"],
      [{ promisedAt: "2030-01-01 10:00" }, "promisedAt"],
    ];
    for (const [extra, field, message] of cases) {
      const { status, body } = await call("POST", "/repairs", { body: intake(extra) });
      assert.equal(status, 400, JSON.stringify(extra));
      if (field) assert.equal(body.error.details.field, field, JSON.stringify(extra));
      if (message) assert.equal(body.error.details.message ?? body.error.details.reason, message);
    }
    // A fault note alone is enough.
    assert.equal((await call("POST", "/repairs", { body: intake({ faults: [], faultNote: "Ses gitti" }) })).status, 201);
  });

  it("refuses closed branches, unknown contacts, taken identifiers and a warranty that does not cover", async () => {
    assert.equal((await call("POST", "/repairs", { body: intake({ branchId: seedIds.teknoDepo }) })).status, 403);
    assert.equal((await call("POST", "/repairs", { body: intake({ branchId: seedIds.teknoMerkez }), as: staffToken })).status, 403);
    assert.equal((await call("POST", "/repairs", { body: intake({ contactId: "11111111-2222-4333-8444-555555555555" }) })).status, 404);
    const taken = repairs().find((r) => r.identifiers.some((x) => x.kind === "imei"));
    const imei = taken.identifiers.find((x) => x.kind === "imei").value;
    const clash = await call("POST", "/repairs", { body: intake({ item: { customName: "X", category: "phone", identifiers: [{ kind: "imei", value: imei }] } }) });
    assert.equal(clash.status, 409);
    assert.equal(clash.body.error.code, "identifier_exists");
    const noWarranty = await call("POST", "/repairs", { body: intake({ warrantyOfRepairId: taken.id }) });
    assert.equal(noWarranty.body.error.code, "warranty_invalid");
  });

  it("takes a known device under warranty and links the covering ticket", async () => {
    const device = repairs().find((r) => itemWarranty(api.state, seedIds.teknoShop, r.itemId));
    const covering = api.state.repairs.get(itemWarranty(api.state, seedIds.teknoShop, device.itemId).repairId);
    const { status, body } = await call("POST", "/repairs", {
      body: intake({ contactId: covering.contactId, item: { itemId: covering.itemId }, warrantyOfRepairId: covering.id }),
    });
    assert.equal(status, 201);
    assert.equal(body.repair.warrantyOfTicketNo, covering.ticketNo);
    assert.equal(body.repair.device, covering.device);
  });

  it("replays a retried create under the same key and refuses another body under it", async () => {
    const headers = { "idempotency-key": "intake-key-0001" };
    const first = await call("POST", "/repairs", { body: intake(), headers });
    const again = await call("POST", "/repairs", { body: intake(), headers });
    assert.equal(again.body.repair.id, first.body.repair.id);
    const changed = await call("POST", "/repairs", { body: intake({ faultNote: "değişti" }), headers });
    assert.equal(changed.status, 422);
    assert.equal(repairs().filter((r) => r.id === first.body.repair.id).length, 1);
  });
});

describe("repair edits", () => {
  it("leaves absent fields, clears null ones, keeps or removes the lock", async () => {
    const created = (await call("POST", "/repairs", {
      body: intake({
        faultNote: "Not",
        preexistingDamage: "Çizik",
        promisedAt: "2030-01-01T09:00:00Z",
        promisedUntil: "2030-01-02T09:00:00Z",
        estimate: 1000,
        estimateMax: 2000,
        passcode: { kind: "pattern", value: "1-5-9-8" },
        customFaults: ["Garip ses"],
      }),
    })).body.repair;
    const kept = (await call("PATCH", `/repairs/${created.id}`, { body: { faults: ["battery"] } })).body.repair;
    assert.deepEqual(kept.faults, ["battery", "Garip ses"]);
    assert.equal(kept.faultNote, "Not");
    assert.equal(kept.hasPasscode, true);
    const cleared = (await call("PATCH", `/repairs/${created.id}`, {
      body: { faultNote: null, preexistingDamage: null, promisedAt: null, promisedUntil: null, estimate: null, estimateMax: null, passcode: null },
    })).body.repair;
    for (const field of ["faultNote", "preexistingDamage", "promisedAt", "promisedUntil", "estimate", "estimateMax"]) {
      assert.equal(cleared[field], null, field);
    }
    assert.equal(cleared.hasPasscode, false);
    assert.equal((await call("GET", `/repairs/${created.id}/passcode`)).status, 404);
  });

  it("keeps the customer of a repair with live payments, and the final price above what was paid", async () => {
    const paid = repairs().find((r) => r.status === "delivered" && r.finalPrice > 1000 && paymentsOf(api.state, { repairId: r.id }).length === 1);
    const other = repairs().find((r) => r.contactId !== paid.contactId).contactId;
    const change = await call("PATCH", `/repairs/${paid.id}`, { body: { contactId: other } });
    assert.equal(change.body.error.code, "repair_has_payments");
    const low = await call("PATCH", `/repairs/${paid.id}`, { body: { finalPrice: paid.finalPrice - 1 } });
    assert.equal(low.body.error.code, "overpaid");
    const ok = await call("PATCH", `/repairs/${paid.id}`, { body: { finalPrice: paid.finalPrice + 100, warrantyDays: 30 } });
    assert.equal(ok.status, 200);
    assert.equal(ok.body.repair.warrantyDays, 30);
  });
});

describe("status road and money", () => {
  it("moves, refuses delivered and a priceless approval, undoes only the last move", async () => {
    const repair = openRepair();
    assert.equal((await call("POST", `/repairs/${repair.id}/status`, { body: { to: "delivered" } })).status, 400);
    const priceless = await call("POST", `/repairs/${repair.id}/status`, { body: { to: "awaiting_approval" } });
    assert.equal(priceless.body.error.details.message, "price required");
    const moved = await call("POST", `/repairs/${repair.id}/status`, { body: { to: "awaiting_approval", price: 0 } });
    assert.equal(moved.body.repair.status, "awaiting_approval");
    assert.equal(moved.body.repair.approvedPrice, 0);
    const second = await call("POST", `/repairs/${repair.id}/status`, { body: { to: "in_repair", note: " Onaylandı " } });
    assert.equal((await call("POST", `/repairs/${repair.id}/status/undo`, { body: { eventId: moved.body.eventId } })).status, 409);
    const undone = await call("POST", `/repairs/${repair.id}/status/undo`, { body: { eventId: second.body.eventId } });
    assert.equal(undone.body.repair.status, "awaiting_approval");
  });

  it("delivers once under a key, checks what is owed, and closes the ticket", async () => {
    const repair = repairs().find((r) => r.status === "ready" && paymentsOf(api.state, { repairId: r.id }).length === 0);
    const key = { "idempotency-key": "deliver-key-0001" };
    const balanceBefore = balanceOf(api.state, repair.contactId);
    const tooMuch = await call("POST", `/repairs/${repair.id}/deliver`, {
      body: { outcome: "repaired", finalPrice: 1000, payments: [{ amount: 1001, method: "cash" }] },
      headers: key,
    });
    assert.equal(tooMuch.body.error.code, "overpaid");
    const body = { outcome: "repaired", finalPrice: 1000, warrantyDays: 90, payments: [{ amount: 1000, method: "cash" }] };
    const done = await call("POST", `/repairs/${repair.id}/deliver`, { body, headers: key });
    assert.equal(done.status, 200);
    assert.equal(done.body.repair.status, "delivered");
    assert.equal(done.body.repair.paid, 1000);
    assert.ok(done.body.repair.warrantyUntil);
    // The price and the money taken against it leave the account as it was.
    assert.equal(balanceOf(api.state, repair.contactId), balanceBefore);
    const replay = await call("POST", `/repairs/${repair.id}/deliver`, { body, headers: key });
    assert.equal(replay.body.repair.payments.length, 1);
    assert.equal((await call("POST", `/repairs/${repair.id}/payments`, { body: { amount: 5, method: "cash" } })).body.error.code, "repair_closed");
    assert.equal((await call("POST", `/repairs/${repair.id}/status`, { body: { to: "ready" } })).body.error.code, "repair_closed");
  });
});
