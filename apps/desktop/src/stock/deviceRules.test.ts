import { describe, expect, it } from "vitest";
import type { ItemIdentifier, PurchaseEntry, SaleEntry } from "./api";
import { historyEntries, identifierKeys, simChip, simStatusText, voidOffers } from "./deviceRules";
import { sentOrder, scanTerm } from "./DeviceStockList";
import { itemChangeBody } from "./ItemEditDialog";
import { stockRequestQuery } from "./api";
import { stockSegment } from "./StockPage";

const imei = (fields: Partial<ItemIdentifier> = {}): ItemIdentifier => ({
  kind: "imei",
  value: "490154203237518",
  ...fields,
});

describe("SIM rows", () => {
  it.each<[string, Partial<ItemIdentifier>, string, string]>([
    [
      "registered on 29 February, the day before its end",
      { registered: true, registeredAt: "2024-02-29" },
      "2027-02-28",
      "Kayıtlı · 1 Mar 2027'e kadar sadece kayıt sahibinin hattı",
    ],
    [
      "registered on 29 February, on 1 March three years on",
      { registered: true, registeredAt: "2024-02-29" },
      "2027-03-01",
      "Kayıtlı · her hat çalışır",
    ],
    [
      "registered without a day",
      { registered: true, registeredAt: null },
      "2027-03-01",
      "Kayıtlı · tarih bilinmiyor, kayıt sahibine bağlı sayılır",
    ],
    ["first used 100 days ago", { simSince: "2026-11-21" }, "2027-03-01", "~20 gün kaldı"],
    ["first used 119 days ago", { simSince: "2026-11-02" }, "2027-03-01", "~1 gün kaldı"],
    ["first used 120 days ago", { simSince: "2026-11-01" }, "2027-03-01", "Dolmuş olabilir"],
    ["first use unknown", { simUnknown: true, simSince: "2026-11-21" }, "2027-03-01", "Bilinmiyor"],
    ["never used", {}, "2027-03-01", "Kullanılmadı · ~120 gün"],
  ])("%s", (_, fields, today, text) => expect(simStatusText(imei(fields), today)).toBe(text));

  it.each<[string, { daysLeft: number; unknown: boolean }, string, string | undefined]>([
    ["plenty left", { daysLeft: 90, unknown: false }, "Kalan: ~90 gün", undefined],
    ["30 left", { daysLeft: 30, unknown: false }, "Kalan: ~30 gün", "payable"],
    ["at least 12 left", { daysLeft: 12, unknown: true }, "Kalan: ~12+ gün", "payable"],
    ["none left", { daysLeft: 0, unknown: false }, "Kapanmış olabilir", "danger"],
    ["past its end", { daysLeft: -5, unknown: false }, "Kapanmış olabilir", "danger"],
    ["unknown", { daysLeft: 0, unknown: true }, "SIM süresi bilinmiyor", "payable"],
  ])("chip: %s", (_, sim, label, tone) => expect(simChip(sim)).toEqual(tone ? { label, tone } : { label }));

  it.each<[string, ItemIdentifier["kind"][], string[]]>([
    ["one IMEI and a serial", ["imei", "serial"], ["IMEI", "Seri no"]],
    ["two IMEIs after the serial", ["serial", "imei", "imei"], ["Seri no", "IMEI 1", "IMEI 2"]],
    ["serial only", ["serial"], ["Seri no"]],
  ])("keys: %s", (_, kinds, keys) => expect(identifierKeys(kinds.map((kind) => ({ kind })))).toEqual(keys));
});

const sale = (id: string, createdAt: string, voidedAt: string | null = null): SaleEntry => ({
  id,
  createdAt,
  voidedAt,
  buyerName: null,
  price: 100,
  costSnapshot: null,
  warrantyDays: 0,
  otherLines: 0,
  voidReason: null,
});
const purchase = (id: string, createdAt: string, voidedAt: string | null = null): PurchaseEntry => ({
  id,
  createdAt,
  voidedAt,
  sellerName: null,
  price: 100,
  edevletResults: [],
  edevletResult: null,
  hasNationalId: false,
  otherLines: 0,
  voidReason: null,
});

describe("deal history", () => {
  it("orders by instant, whatever the time offsets say as text", () => {
    const entries = historyEntries({
      // 10:30 in Istanbul is 07:30 UTC: earlier than the sale at 09:00 UTC though it reads later as text.
      purchases: [purchase("p", "2025-03-01T10:30:00+03:00")],
      sales: [sale("s", "2025-03-01T09:00:00Z")],
      repairs: [{ id: "r", ticketNo: 7, createdAt: "2025-03-01T08:00:00.000Z" }],
    });
    expect(entries.map((e) => e.entry.id)).toEqual(["s", "r", "p"]);
  });

  it.each<
    [
      string,
      "stock" | "sold" | "customer",
      SaleEntry[],
      PurchaseEntry[],
      { saleId: string | null; purchaseId: string | null },
    ]
  >([
    [
      "sold: the first live sale only",
      "sold",
      [sale("s2", "2025-03-02T00:00:00Z"), sale("s1", "2025-03-01T00:00:00Z")],
      [purchase("p1", "2025-02-01T00:00:00Z")],
      { saleId: "s2", purchaseId: null },
    ],
    [
      "sold, latest sale voided: the next live one",
      "sold",
      [sale("s2", "2025-03-02T00:00:00Z", "2025-03-03T00:00:00Z"), sale("s1", "2025-03-01T00:00:00Z")],
      [],
      { saleId: "s1", purchaseId: null },
    ],
    [
      "in stock: the first live purchase only",
      "stock",
      [sale("s1", "2025-03-01T00:00:00Z", "2025-03-02T00:00:00Z")],
      [purchase("p2", "2025-02-02T00:00:00Z", "2025-02-03T00:00:00Z"), purchase("p1", "2025-02-01T00:00:00Z")],
      { saleId: null, purchaseId: "p1" },
    ],
    [
      "a customer's device: none",
      "customer",
      [sale("s1", "2025-03-01T00:00:00Z")],
      [purchase("p1", "2025-02-01T00:00:00Z")],
      { saleId: null, purchaseId: null },
    ],
  ])("void offers: %s", (_, ownership, sales, purchases, offers) =>
    expect(voidOffers({ item: { ownership }, sales, purchases })).toEqual(offers),
  );
});

describe("stock query", () => {
  it.each<[string, Parameters<typeof stockRequestQuery>[0], number, Record<string, string>]>([
    [
      "defaults",
      { text: "", category: null, filter: "stock", order: "newest" },
      0,
      { q: "", filter: "stock", sort: "newest", offset: "0" },
    ],
    [
      "SIM with the default order sends none",
      { text: "", category: null, filter: "sim", order: sentOrder("sim", "newest") },
      0,
      { q: "", filter: "sim", offset: "0" },
    ],
    [
      "SIM by price",
      { text: "", category: null, filter: "sim", order: sentOrder("sim", "priceAsc") },
      50,
      { q: "", filter: "sim", sort: "priceAsc", offset: "50" },
    ],
    [
      "text and category",
      { text: "iphone", category: "phone", filter: "all", order: "oldest" },
      0,
      { q: "iphone", filter: "all", category: "phone", sort: "oldest", offset: "0" },
    ],
  ])("%s", (_, params, offset, sent) => {
    const query = Object.fromEntries(
      Object.entries(stockRequestQuery(params, offset)).filter(([, v]) => v !== undefined),
    );
    expect(query).toEqual(sent);
    expect("branchId" in query).toBe(false);
  });

  it.each([
    ["TKN IMEI:490154203237518 SN:R5CT", "490154203237518"],
    ["  Galaxy S22  ", "Galaxy S22"],
    ["4901542032375180 etiket", "4901542032375180 etiket"],
    ["", ""],
  ])("scan term of %j is %j", (text, term) => expect(scanTerm(text)).toBe(term));

  it.each<[string, { devices: boolean; products: boolean }, string | undefined, string]>([
    ["both, no segment", { devices: true, products: true }, undefined, "devices"],
    ["both, products", { devices: true, products: true }, "products", "products"],
    ["products only", { devices: false, products: true }, "devices", "products"],
    ["devices only", { devices: true, products: false }, "products", "devices"],
  ])("segment: %s", (_, modules, route, segment) => expect(stockSegment(modules, route)).toBe(segment));
});

describe("edit body", () => {
  it.each<[string, string, string, string, unknown]>([
    ["decimal comma", "12,5", "", " ", { listPrice: 1250, minPrice: null, note: null, condition: "flawless" }],
    [
      "grouped thousands and a trimmed note",
      "1.250,75",
      "1000",
      "  Kutulu ",
      { listPrice: 125075, minPrice: 100000, note: "Kutulu", condition: "flawless" },
    ],
    ["zero stays zero", "0", "", "", { listPrice: 0, minPrice: null, note: null, condition: "flawless" }],
    ["three decimals refused", "12,555", "", "", null],
    ["letters refused", "12", "on iki", "", null],
  ])("%s", (_, list, min, note, body) => expect(itemChangeBody(list, min, "flawless", note)).toEqual(body));

  it("leaves the condition out when none is chosen", () =>
    expect(itemChangeBody("", "", null, "")).toEqual({ listPrice: null, minPrice: null, note: null }));
});
