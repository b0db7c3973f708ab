// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { LedgerEntry } from "./api";
import {
  balanceText,
  canVoidEntry,
  contactUpdateBody,
  isNationalIdTextInvalid,
  ledgerEntryContext,
  ledgerEntryTitle,
  newContactSearch,
  paymentBody,
  tillChoice,
  pickerNewLabelQuery,
  pickerPrefill,
  readContactSort,
  signedAmount,
  writeContactSort,
} from "./rules";

describe("balanceText", () => {
  it.each([
    [125_000, undefined, "₺1.250 borçlu"],
    [-50_000, undefined, "₺500 alacaklı"],
    [-150, undefined, "₺1,50 alacaklı"],
    [0, undefined, "sıfır"],
    [0, "Borcu yok", "Borcu yok"],
  ])("%i (zero text %s) reads %s", (balance, zero, text) => {
    expect(balanceText(balance, zero)).toBe(text);
  });

  it("signs amounts with a plus or the minus sign U+2212", () => {
    expect(signedAmount(1_000)).toBe("+₺10");
    expect(signedAmount(-1_000)).toBe("\u2212₺10");
  });
});

const line = (fields: Partial<LedgerEntry>): LedgerEntry => ({
  id: "l",
  source: "payment",
  amount: -100,
  balance: 0,
  method: null,
  direction: "in",
  paymentId: null,
  saleId: null,
  purchaseId: null,
  repairId: null,
  ticketNo: null,
  branchId: "b1",
  branch: "Merkez",
  by: "Ayşe",
  createdAt: "2026-01-01T10:00:00Z",
  voidedAt: null,
  voidReason: null,
  ...fields,
});

describe("ledger lines", () => {
  // One page of every source and direction, with what each line reads.
  const page: [string, Partial<LedgerEntry>, string, string][] = [
    ["sale", { source: "sale", amount: 100, saleId: "s" }, "Satış", ""],
    ["purchase", { source: "purchase", amount: -100, purchaseId: "p" }, "Alım", ""],
    ["repair", { source: "repair", amount: 100, repairId: "r", ticketNo: 42 }, "Servis #42", ""],
    ["repair without ticket", { source: "repair", amount: 100 }, "Düzeltme", ""],
    ["payment in on account", { method: "cash", paymentId: "x" }, "Tahsilat · Nakit", "Cari"],
    ["payment out without method", { direction: "out", amount: 100, paymentId: "x" }, "Ödeme", "Cari"],
    [
      "payment of a repair",
      { method: "card", paymentId: "x", ticketNo: 7, repairId: "r" },
      "Tahsilat · Kart",
      "Servis #7",
    ],
    ["payment of a sale", { method: "transfer", paymentId: "x", saleId: "s" }, "Tahsilat · Havale/EFT", "Satış"],
    ["payment of a purchase", { direction: "out", paymentId: "x", purchaseId: "p" }, "Ödeme", "Alım"],
    ["reversal of a payment in", { source: "adjustment", amount: 100, paymentId: "x" }, "Tahsilat iptali", "Cari"],
    [
      "reversal of a payment out",
      { source: "adjustment", direction: "out", paymentId: "x", ticketNo: 3 },
      "Ödeme iptali",
      "Servis #3",
    ],
    ["sale void", { source: "adjustment", saleId: "s" }, "Satış iptali", ""],
    ["purchase void", { source: "adjustment", purchaseId: "p" }, "Alım iptali", ""],
    ["plain correction", { source: "adjustment" }, "Düzeltme", ""],
  ];
  it.each(page)("%s", (_name, fields, title, context) => {
    expect(ledgerEntryTitle(line(fields))).toBe(title);
    expect(ledgerEntryContext(line(fields))).toBe(context);
  });

  it("offers the void only on an own, live payment that belongs to no deal", () => {
    const own = new Set(["b1"]);
    const cases: [Partial<LedgerEntry>, boolean][] = [
      [{ paymentId: "x" }, true],
      [{ paymentId: "x", ticketNo: 3, repairId: "r" }, true],
      [{ paymentId: "x", branchId: "b2" }, false],
      [{ paymentId: "x", voidedAt: "2026-01-02T10:00:00Z" }, false],
      [{ paymentId: "x", saleId: "s" }, false],
      [{ paymentId: "x", purchaseId: "p" }, false],
      [{ paymentId: null }, false],
      [{ source: "adjustment", paymentId: "x" }, false],
    ];
    for (const [fields, offered] of cases)
      expect(canVoidEntry(line(fields), own), JSON.stringify(fields)).toBe(offered);
  });
});

describe("prefills", () => {
  it.each([
    ["0532 111 22 33", { phone: "0532 111 22 33" }],
    ["+90 5", { name: "+90 5" }],
    ["  mehmet ", { name: "mehmet" }],
    ["a1", { name: "a1" }],
    ["+905321112233", { phone: "+905321112233" }],
  ])("the list's new-contact link for %j", (search, params) => {
    expect(newContactSearch(search)).toEqual(params);
  });

  it.each([
    ["0532 111 22 33", null, { name: "", phone: "0532 111 22 33" }],
    ["+90 5", null, { name: "", phone: "+90 5" }],
    [" mehmet ", "mehmet", { name: "Mehmet", phone: "" }],
    ["a1", null, { name: "", phone: "a1" }],
    ["ismail yıldız", "ismail yıldız", { name: "İsmail Yıldız", phone: "" }],
    ["", null, { name: "", phone: "" }],
  ])("the picker's new-customer entry for %j", (search, labelQuery, prefill) => {
    expect(pickerNewLabelQuery(search)).toBe(labelQuery);
    expect(pickerPrefill(search)).toEqual(prefill);
  });
});

describe("sort memory", () => {
  afterEach(() => localStorage.clear());

  it.each([
    [null, "nameAsc"],
    ["owes", "owes"],
    ["nameDesc", "nameDesc"],
    ["newest", "nameAsc"],
    ["", "nameAsc"],
  ])("stored %j reads %s", (stored, sort) => {
    if (stored !== null) localStorage.setItem("tamrel.contactSort", stored);
    expect(readContactSort()).toBe(sort);
  });

  it("writes at once and survives a storage that refuses", () => {
    writeContactSort("owed");
    expect(localStorage.getItem("tamrel.contactSort")).toBe("owed");
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new Error("full");
    };
    try {
      expect(() => writeContactSort("owes")).not.toThrow();
    } finally {
      Storage.prototype.setItem = setItem;
    }
  });
});

describe("edit body", () => {
  const fields = { name: "Ayşe", phone: "", email: "a@b.co" };
  it.each([
    [{ kind: "keep" } as const, { ...fields }],
    [{ kind: "set", text: "   " } as const, { ...fields }],
    [{ kind: "set", text: "100 000 001 46" } as const, { ...fields, nationalId: "100 000 001 46" }],
    [{ kind: "remove" } as const, { ...fields, nationalId: null }],
  ])("national id %j", (change, body) => {
    expect(contactUpdateBody(fields, change)).toStrictEqual(body);
  });

  it.each([
    ["", false],
    ["10000000146", false],
    ["100 000 001 46", false],
    ["1000000014", true],
    ["10000000147", true],
  ])("national id text %j invalid: %s", (text, invalid) => {
    expect(isNationalIdTextInvalid(text)).toBe(invalid);
  });
});

describe("payment bodies and tills", () => {
  const branch = (id: string, extra: { locked?: boolean; closed?: boolean } = {}) => ({
    id,
    name: id.toUpperCase(),
    locked: extra.locked ?? false,
    closed: extra.closed ?? false,
  });
  const merkez = branch("m");
  const kadikoy = branch("k");
  const depo = branch("d", { locked: true, closed: true });

  it.each([
    ["the sidebar's open branch takes it", merkez, [merkez, kadikoy, depo], "m", []],
    ["all branches: the open ones are offered", null, [merkez, kadikoy, depo], null, ["m", "k"]],
    ["a locked sidebar branch: the open ones are offered", depo, [merkez, kadikoy, depo], null, ["m", "k"]],
    ["one open branch: offered alone, so preselected", null, [merkez, depo], null, ["m"]],
  ])("%s", (_name, chosen, branches, fixed, offered) => {
    const till = tillChoice(chosen, branches);
    expect(till.fixed).toBe(fixed);
    expect(till.offered.map((b) => b.id)).toEqual(offered);
  });

  it.each([
    [
      { amount: 50_000, method: "cash" as const },
      "out" as const,
      { amount: 50_000, method: "cash", direction: "out", branchId: "m" },
    ],
    [
      { amount: 1, method: "card" as const },
      "in" as const,
      { amount: 1, method: "card", direction: "in", branchId: "m" },
    ],
  ])("body of %j going %s", (paid, direction, body) => {
    expect(paymentBody(paid, direction, "m")).toStrictEqual(body);
  });
});
