// Contacts, accounts and payments as the page relies on them: search and order,
// one contact per phone number, the national id only on demand, ledgers whose
// balances add up, and payments that book once.
import assert from "node:assert/strict";
import { beforeEach, describe, it } from "node:test";
import { balanceOf, ledgerOf, postLine, recordPayment, voidPayment } from "../lib/ledger.mjs";
import { seedAccounts, seedIds } from "../lib/state.mjs";
import { privateStandIn } from "./support.mjs";

const api = privateStandIn();
let owner;
let staff;
// A reset ends every session, so each test signs in anew.
beforeEach(async () => {
  [owner, staff] = await Promise.all([api.tokenOf(seedAccounts.demo), api.tokenOf(seedAccounts.staff)]);
});

const call = (method, path, { token = owner, ...rest } = {}) => api.call(method, path, { token, ...rest });

const shop = `/v1/shops/${seedIds.teknoShop}`;
const names = (answer) => answer.body.contacts.map((c) => c.name);

describe("contact list", () => {
  it("finds names with Turkish casing and phones in any form", async () => {
    const cases = [
      ["ipek ışık", "İpek Işık"],
      ["IPEK", "İpek Işık"],
      ["şükrü öz", "Şükrü Öztürk"],
      ["0530 123 45 67", "Şükrü Öztürk"],
      ["+90 530 123", "Şükrü Öztürk"],
      ["5301234567", "Şükrü Öztürk"],
    ];
    for (const [q, expected] of cases) {
      const answer = await call("GET", `${shop}/contacts?q=${encodeURIComponent(q)}`);
      assert.equal(answer.status, 200, q);
      assert.ok(names(answer).includes(expected), `${q} → ${names(answer).slice(0, 5)}`);
    }
    const none = await call("GET", `${shop}/contacts?q=${encodeURIComponent("zzqx")}`);
    assert.deepEqual(none.body, { contacts: [], next: null });
    assert.equal((await call("GET", `${shop}/contacts?q=${"a".repeat(61)}`)).status, 400);
  });

  it("orders by Turkish collation and by balance, 50 a page", async () => {
    const first = await call("GET", `${shop}/contacts?sort=nameAsc`);
    assert.equal(first.body.contacts.length, 50);
    assert.equal(first.body.next, 50);
    const all = [];
    for (let offset = 0; offset !== null; ) {
      const page = await call("GET", `${shop}/contacts?sort=nameAsc&offset=${offset}`);
      all.push(...page.body.contacts);
      offset = page.body.next;
    }
    assert.ok(all.length >= 1400 && all.length <= 1600, String(all.length));
    const initials = [...new Set(all.map((c) => c.name[0]))];
    const order = (a, b) => initials.indexOf(a) < initials.indexOf(b);
    assert.ok(order("C", "Ç") && order("I", "İ") && order("S", "Ş") && order("O", "Ö") && order("U", "Ü"), initials.join(""));

    const owes = await call("GET", `${shop}/contacts?sort=owes`);
    const balances = owes.body.contacts.map((c) => c.balance);
    assert.deepEqual(balances, [...balances].sort((a, b) => b - a));
    const owed = await call("GET", `${shop}/contacts?sort=owed`);
    assert.ok(owed.body.contacts[0].balance < 0);
    assert.equal((await call("GET", `${shop}/contacts?sort=newest`)).status, 400);
  });

  it("never carries more of a national id than its tail", async () => {
    const answer = await call("GET", `${shop}/contacts?q=Gülşen`);
    const row = answer.body.contacts.find((c) => c.id === seedIds.contactWithId);
    assert.equal(row.nationalIdTail, "146");
    const detail = await call("GET", `${shop}/contacts/${seedIds.contactWithId}`);
    assert.doesNotMatch(JSON.stringify(detail.body), /10000000146/);
    const reveal = await call("GET", `${shop}/contacts/${seedIds.contactWithId}/national-id`);
    assert.deepEqual(reveal.body, { nationalId: "10000000146" });
    assert.equal(reveal.headers.get("cache-control"), "no-store");
  });
});

describe("one contact per phone number", () => {
  it("refuses a number another contact holds, typed in any form", async () => {
    for (const phone of ["0530 123 45 67", "+90 (530) 123 4567", "905301234567"]) {
      const answer = await call("POST", `${shop}/contacts`, { body: { name: "x", phone } });
      assert.equal(answer.status, 409, phone);
      assert.deepEqual(answer.body.error, { code: "contact_exists", details: { contactId: seedIds.contactOwes } });
    }
  });

  it("creates one contact when two creates of one number arrive together", async () => {
    const body = { name: "ayşe yıldız", phone: "0555 000 11 22", email: " Ayse@Example.COM ", nationalId: "100 000 001 46" };
    const answers = await Promise.all([call("POST", `${shop}/contacts`, { body }), call("POST", `${shop}/contacts`, { body })]);
    assert.deepEqual(answers.map((a) => a.status).sort(), [201, 409]);
    const created = answers.find((a) => a.status === 201).body.contact;
    assert.equal(created.name, "Ayşe Yıldız");
    assert.equal(created.phone, "+905550001122");
    assert.equal(created.email, "ayse@example.com");
    assert.equal(created.nationalIdTail, "146");
  });

  it("checks what it stores", async () => {
    const bad = [{ name: " " }, { name: "a", phone: "123" }, { name: "a", email: "a@b" }, { name: "a", nationalId: "12345678901" }];
    for (const body of bad) assert.equal((await call("POST", `${shop}/contacts`, { body })).status, 400, JSON.stringify(body));
    const blank = await call("POST", `${shop}/contacts`, { body: { name: "ismail", phone: " ", email: "", nationalId: "" } });
    assert.equal(blank.status, 201);
    assert.deepEqual({ ...blank.body.contact, id: "" }, { id: "", name: "İsmail", phone: null, email: null, nationalIdTail: null, balance: 0, repairCount: 0 });
  });
});

describe("contact changes", () => {
  const path = `${shop}/contacts/${seedIds.contactWithId}`;

  it("updates: phone required, absent e-mail and id kept, null or blank removes", async () => {
    assert.equal((await call("PATCH", path, { body: { name: "Gülşen" } })).status, 400);
    const kept = await call("PATCH", path, { body: { name: "gülşen ağaoğlu", phone: "" } });
    assert.equal(kept.status, 200);
    assert.equal(kept.body.contact.phone, null);
    assert.equal(kept.body.contact.email, "gulsen@example.com");
    assert.equal(kept.body.contact.nationalIdTail, "146");
    const removed = await call("PATCH", path, { body: { name: "Gülşen", phone: null, email: null, nationalId: null } });
    assert.equal(removed.body.contact.email, null);
    assert.equal(removed.body.contact.nationalIdTail, null);
    const taken = await call("PATCH", path, { body: { name: "Gülşen", phone: "05301234567" } });
    assert.deepEqual(taken.body.error, { code: "contact_exists", details: { contactId: seedIds.contactOwes } });
    // The freed number can be taken by another contact.
    const freed = await call("POST", `${shop}/contacts`, { body: { name: "Yeni", phone: "05334567890" } });
    assert.equal(freed.status, 201);
  });

  it("deletes only settled contacts, never for staff, and frees the number", async () => {
    assert.equal((await call("DELETE", `${shop}/contacts/${seedIds.contactPlain}`, { token: staff })).body.error.code, "forbidden");
    assert.equal((await call("DELETE", `${shop}/contacts/${seedIds.contactOwes}`)).body.error.code, "contact_has_balance");
    const gone = await call("DELETE", `${shop}/contacts/${seedIds.contactPlain}`);
    assert.deepEqual([gone.status, gone.body], [200, {}]);
    assert.equal((await call("GET", `${shop}/contacts/${seedIds.contactPlain}`)).status, 404);
    assert.equal((await call("POST", `${shop}/contacts`, { body: { name: "Yeni", phone: "05345678901" } })).status, 201);
  });

  it("refuses to delete a contact with a repair still in the shop", async () => {
    const repairs = api.state.repairs instanceof Map ? [...api.state.repairs.values()] : (api.state.repairs ?? []);
    const open = repairs.find((r) => r.shopId === seedIds.teknoShop && !r.deliveredAt && r.contactId);
    if (!open) return; // no repairs family in this build
    const answer = await call("DELETE", `${shop}/contacts/${open.contactId}`);
    assert.equal(answer.body.error.code, "contact_has_open_repairs");
  });
});

describe("ledger and payments", () => {
  const ledgerPath = (id) => `${shop}/contacts/${id}/ledger`;

  async function wholeLedger(id) {
    const entries = [];
    for (let offset = 0; offset !== null; ) {
      const page = await call("GET", `${ledgerPath(id)}?offset=${offset}`);
      entries.push(...page.body.entries);
      offset = page.body.next;
    }
    return entries;
  }

  it("answers newest first with the balance after each line, agreeing with the contact", async () => {
    for (const id of [seedIds.contactOwes, seedIds.contactOwed, seedIds.contactSettled]) {
      const detail = await call("GET", `${shop}/contacts/${id}`);
      const entries = await wholeLedger(id);
      assert.ok(entries.length > 100);
      assert.equal(entries[0].balance, detail.body.balance);
      for (let i = 0; i < entries.length - 1; i += 1) {
        assert.equal(entries[i].balance, entries[i + 1].balance + entries[i].amount, `line ${i}`);
      }
      assert.equal(entries.at(-1).balance, entries.at(-1).amount);
      const sources = new Set(entries.map((e) => e.source));
      assert.deepEqual([...sources].sort(), ["adjustment", "payment", "purchase", "repair", "sale"]);
      assert.ok(entries.some((e) => e.voidedAt));
      assert.equal(new Set(entries.map((e) => e.branch)).size, 3);
    }
  });

  it("books a payment once per key, also when two arrive together", async () => {
    const body = { amount: 10_000, method: "cash", direction: "in", branchId: seedIds.teknoMerkez };
    const headers = { "Idempotency-Key": "pay-key-0001" };
    const path = `${shop}/contacts/${seedIds.contactOwes}/payments`;
    const answers = await Promise.all([call("POST", path, { body, headers }), call("POST", path, { body, headers })]);
    assert.deepEqual(answers.map((a) => a.status), [201, 201]);
    assert.equal(answers[0].body.payment.id, answers[1].body.payment.id);
    const detail = await call("GET", `${shop}/contacts/${seedIds.contactOwes}`);
    assert.equal(detail.body.balance, 1_245_050 - 10_000);
    const out = await call("POST", path, { body: { ...body, direction: "out" } });
    assert.equal(out.body.payment.direction, "out");
    assert.equal((await call("GET", `${shop}/contacts/${seedIds.contactOwes}`)).body.balance, 1_245_050);
  });

  it("refuses payments that no till can take", async () => {
    const path = `${shop}/contacts/${seedIds.contactOwes}/payments`;
    const good = { amount: 100, method: "cash", branchId: seedIds.teknoMerkez };
    const cases = [
      [{ ...good, amount: 0 }, 400],
      [{ ...good, amount: 10_000_000_001 }, 400],
      [{ ...good, amount: 1.5 }, 400],
      [{ ...good, method: "cheque" }, 400],
      [{ ...good, direction: "sideways" }, 400],
      [{ ...good, branchId: seedIds.teknoDepo }, 400],
      [{ ...good, branchId: undefined }, 400],
      [{ ...good, branchId: seedIds.maviMerkez }, 400],
    ];
    for (const [body, status] of cases) assert.equal((await call("POST", path, { body })).status, status, JSON.stringify(body));
    assert.equal((await call("POST", path, { body: good, token: staff })).status, 403);
    assert.equal((await call("POST", path, { body: { ...good, branchId: seedIds.teknoKadikoy }, token: staff })).status, 201);
  });

  it("voids a payment once, with its reversal, never a deal's", async () => {
    const path = `${shop}/contacts/${seedIds.contactOwes}/payments`;
    const made = await call("POST", path, { body: { amount: 25_000, method: "card", branchId: seedIds.teknoBornova } });
    const voidPath = `${shop}/payments/${made.body.payment.id}/void`;
    assert.equal((await call("POST", voidPath, { token: staff, body: {} })).body.error.code, "forbidden");
    assert.deepEqual((await call("POST", voidPath, { body: { reason: "  yanlış  " } })).body, {});
    assert.equal((await call("POST", voidPath, { body: {} })).body.error.code, "payment_voided");
    const [reversal, voided] = (await call("GET", ledgerPath(seedIds.contactOwes))).body.entries;
    assert.deepEqual(
      [reversal.source, reversal.amount, reversal.paymentId, reversal.direction],
      ["adjustment", 25_000, made.body.payment.id, "in"],
    );
    assert.equal(voided.voidReason, "yanlış");
    assert.ok(voided.voidedAt);
    assert.equal(reversal.balance, 1_245_050);

    const entries = await wholeLedger(seedIds.contactOwes);
    const dealPayment = entries.find((e) => e.source === "payment" && e.saleId);
    assert.equal((await call("POST", `${shop}/payments/${dealPayment.paymentId}/void`, { body: {} })).body.error.code, "payment_of_deal");
    assert.equal((await call("POST", voidPath.replace(made.body.payment.id, seedIds.teknoShop), { body: {} })).status, 404);
  });
});

describe("ledger module", () => {
  it("keeps the balance equal to the sum of the lines through payments, voids and posted lines", () => {
    const state = {};
    const base = { shopId: "s", contactId: "c", branchId: "b", by: "X" };
    postLine(state, { ...base, source: "sale", amount: 50_000, saleId: "sale-1", createdAt: "2026-01-01T10:00:00Z" });
    const pay = recordPayment(state, { ...base, source: "account", amount: 20_000, method: "cash", createdAt: "2026-01-02T10:00:00Z" });
    recordPayment(state, { ...base, source: "repair", repairId: "r", ticketNo: 7, amount: 5_000, method: "card", post: false });
    voidPayment(state, pay.id, { reason: null, by: "Y" });
    assert.throws(() => voidPayment(state, pay.id, {}), { code: "payment_voided" });
    assert.equal(balanceOf(state, "c"), 50_000);
    const entries = ledgerOf(state, { branches: [{ id: "b", name: "Merkez" }] }, "c");
    assert.deepEqual(entries.map((e) => [e.source, e.amount, e.balance]), [["adjustment", 20_000, 50_000], ["payment", -20_000, 30_000], ["sale", 50_000, 50_000]]);
    assert.equal(entries[0].branch, "Merkez");
    assert.equal(state.payments.size, 2);
  });
});
