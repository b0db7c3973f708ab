// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { initialPaymentChoice, type PaymentChoiceState } from "../../ui/payment";
import {
  addDevice,
  addProduct,
  basketTotal,
  lineNotes,
  priceWarning,
  saleLines,
  settledQuantity,
  typedQuantity,
  type BasketLine,
  type DeviceForBasket,
  type ProductForBasket,
} from "./basket";
import {
  canSaveSale,
  paymentStepState,
  buyerStepState,
  paymentSummary,
  saleNote,
  salePayment,
  type SaleState,
} from "./salePayment";
import { SALE_WARRANTY_KEY, saleWarrantyMemory } from "./saleWarrantyMemory";

const device = (fields: Partial<DeviceForBasket> = {}): DeviceForBasket => ({
  id: "d1",
  device: "iPhone 13 · 128 GB",
  listPrice: 2_500_000,
  cost: 2_000_000,
  minPrice: null,
  identifiers: [{ value: "490154203237518" }, { value: "R5CT20ABCDE" }],
  ...fields,
});
const product = (fields: Partial<ProductForBasket> = {}): ProductForBasket => ({
  id: "p1",
  name: "USB-C kablo",
  listPrice: 15_000,
  avgCost: 6_000,
  minPrice: 12_000,
  units: 2,
  ...fields,
});
const deviceRow = (price: string, fields: Partial<BasketLine> = {}) =>
  ({
    kind: "device",
    id: "d",
    label: "Cihaz",
    price,
    cost: null,
    minPrice: null,
    ident: null,
    sim: null,
    simLock: null,
    warrantyDays: 0,
    ...fields,
  }) as BasketLine;
const productRow = (price: string, qty: number, fields: Partial<BasketLine> = {}) =>
  ({
    kind: "product",
    id: "p",
    label: "Ürün",
    price,
    cost: null,
    minPrice: null,
    qty,
    max: 10,
    ...fields,
  }) as BasketLine;

describe("adding to the basket", () => {
  it("gives one line per product, its quantity raised but never above what the branch holds", () => {
    let lines: BasketLine[] = [];
    for (let i = 0; i < 3; i += 1) lines = addProduct(lines, product({ units: 2 }));
    expect(lines).toHaveLength(1);
    expect(lines[0]).toMatchObject({ kind: "product", qty: 2, max: 2, price: "150", cost: 6_000, minPrice: 12_000 });
    lines = [];
    for (let i = 0; i < 3; i += 1) lines = addProduct(lines, product({ units: 5 }));
    expect(lines[0]).toMatchObject({ qty: 3, max: 5 });
  });

  it("keeps one line per device, with the warranty it was added with and its first identifier", () => {
    let lines = addDevice([], device(), 90);
    lines = addDevice(lines, device(), 30);
    expect(lines).toEqual([
      expect.objectContaining({ kind: "device", id: "d1", warrantyDays: 90, ident: "490154203237518", price: "25000" }),
    ]);
  });

  it("does not add a product the branch holds none of; a device without a list price starts with no price", () => {
    expect(addProduct([], product({ units: 0 }))).toEqual([]);
    expect(addDevice([], device({ listPrice: null }), 0)[0]).toMatchObject({ price: "" });
  });
});

describe("basketTotal", () => {
  it.each<[string, BasketLine[], number | null]>([
    ["empty basket", [], null],
    ["one device", [deviceRow("1.250,50")], 125_050],
    ["device and three units", [deviceRow("100"), productRow("12,5", 3)], 10_000 + 3_750],
    ["a price of 0 makes it missing", [deviceRow("100"), productRow("0", 2)], null],
    ["an empty price makes it missing", [deviceRow(""), productRow("5", 1)], null],
    ["an unreadable price makes it missing", [deviceRow("12,555")], null],
  ])("%s", (_, lines, total) => expect(basketTotal(lines)).toBe(total));
});

describe("priceWarning", () => {
  it.each<[string, string, number | null, number | null, ReturnType<typeof priceWarning>]>([
    ["below cost", "4.500", 500_000, null, "below_cost"],
    ["below minimum, above cost", "5.500", 500_000, 600_000, "below_min"],
    ["below both: the cost wins", "4.500", 500_000, 600_000, "below_cost"],
    ["at the minimum", "6.000", 500_000, 600_000, null],
    ["no cost or minimum known", "1", null, null, null],
    ["price 0", "0", 500_000, 600_000, null],
    ["unreadable price", "abc", 500_000, 600_000, null],
  ])("%s", (_, price, cost, minPrice, warning) => expect(priceWarning({ price, cost, minPrice })).toBe(warning));

  it("notes the minimum price in its text, and a price that is not an amount", () => {
    expect(lineNotes(deviceRow("5.500", { cost: 500_000, minPrice: 600_000 })).map((n) => n.text)).toEqual([
      "Minimum fiyatın (₺6.000) altında.",
    ]);
    expect(lineNotes(deviceRow("0")).map((n) => n.text)).toEqual(["Geçerli bir tutar girin."]);
    expect(lineNotes(deviceRow("4.500", { cost: 500_000, minPrice: 600_000 })).map((n) => [n.tone, n.text])).toEqual([
      ["danger", "Maliyetin altında: bu satır zarar ediyor."],
    ]);
  });

  it.each<[string, Partial<BasketLine>, string]>([
    [
      "40 days and more",
      { sim: { daysLeft: 40, unknown: true } },
      "Yurt dışı cihaz: Türk SIM ile ~40+ gün kaldı (her IMEI'nin ayrı süresi var). Alıcıya söyleyin.",
    ],
    [
      "run out",
      { sim: { daysLeft: 0, unknown: false } },
      "Yurt dışı cihaz: Türk SIM ile süresi dolmuş olabilir. Alıcıya söyleyin.",
    ],
    [
      "not known",
      { sim: { daysLeft: 0, unknown: true } },
      "Yurt dışı cihaz: Türk SIM ile ne kadar kaldığı bilinmiyor. Alıcıya söyleyin.",
    ],
    [
      "registration without a day",
      { simLock: { until: null } },
      "IMEI kayıtlı, kayıt tarihi bilinmiyor: 3 yıl dolmadıysa sadece kayıt sahibinin hattıyla çalışır. Müşteriye söyleyin.",
    ],
  ])("SIM notice: %s", (_, fields, text) =>
    expect(lineNotes(deviceRow("100", fields)).map((n) => n.text)).toEqual([text]),
  );
});

describe("the quantity field", () => {
  it.each<[string, string, number, { text: string; qty: number | null }]>([
    ["a digit", "5", 10, { text: "5", qty: 5 }],
    ["cleared", "", 10, { text: "", qty: null }],
    ["zero while typing", "0", 10, { text: "0", qty: null }],
    ["above the stock", "15", 10, { text: "10", qty: 10 }],
    ["letters and signs dropped", "-3a", 10, { text: "3", qty: 3 }],
    ["leading zeros", "007", 10, { text: "7", qty: 7 }],
  ])("typing: %s", (_, text, max, expected) => expect(typedQuantity(text, max)).toEqual(expected));

  it.each<[string, number]>([
    ["", 1],
    ["0", 1],
    ["4", 4],
    ["99", 10],
  ])("leaving %j gives %i", (text, qty) => expect(settledQuantity(text, 10)).toBe(qty));
});

describe("payment arithmetic", () => {
  const choice = (fields: Partial<PaymentChoiceState>): PaymentChoiceState => ({ ...initialPaymentChoice, ...fields });
  const saleState = (c: PaymentChoiceState, total: number | null, hasBuyer = false): SaleState => ({
    hasBranch: true,
    lineCount: 1,
    total,
    payment: salePayment(c, total, hasBuyer),
    hasBuyer,
    saving: false,
  });

  it.each<
    [
      string,
      PaymentChoiceState,
      number | null,
      boolean,
      Partial<ReturnType<typeof salePayment>>,
      boolean,
      string | null,
    ]
  >([
    [
      "cash in full by default",
      choice({}),
      100_000,
      false,
      { entries: [{ method: "cash", amount: 100_000 }], rest: 0, overpaid: 0 },
      true,
      null,
    ],
    [
      "split 600 + 500 on 1.000 is overpaid by 100",
      choice({ mode: "mixed", mixed: { cash: "600", card: "500", transfer: "" } }),
      100_000,
      false,
      { paidNow: 110_000, overpaid: 10_000 },
      false,
      "Girilen ödeme toplamdan ₺100 fazla. Tutarı düzeltin.",
    ],
    [
      "split under the total without a buyer",
      choice({ mode: "mixed", mixed: { cash: "600", card: "", transfer: "" } }),
      100_000,
      false,
      { rest: 40_000, buyerNeeded: true },
      false,
      "Borç kalacaksa müşteri seçin.",
    ],
    [
      "split under the total with a buyer",
      choice({ mode: "mixed", mixed: { cash: "600", card: "", transfer: "" } }),
      100_000,
      true,
      { rest: 40_000, buyerNeeded: false },
      true,
      null,
    ],
    [
      "single amount edited down",
      choice({ mode: "card", single: "250" }),
      100_000,
      true,
      { entries: [{ method: "card", amount: 25_000 }], rest: 75_000 },
      true,
      null,
    ],
    [
      "single amount edited to 0 leaves all on account",
      choice({ mode: "cash", single: "0" }),
      100_000,
      true,
      { entries: [], rest: 100_000 },
      true,
      null,
    ],
    [
      "credit without a buyer",
      choice({ mode: "credit" }),
      100_000,
      false,
      { entries: [], rest: 100_000, buyerNeeded: true },
      false,
      "Borç kalacaksa müşteri seçin.",
    ],
    [
      "an amount that does not parse",
      choice({ mode: "mixed", mixed: { cash: "12,555", card: "", transfer: "" } }),
      100_000,
      false,
      { entries: null, buyerNeeded: false },
      false,
      null,
    ],
    [
      "no total, no entries",
      choice({}),
      null,
      false,
      { entries: null, buyerNeeded: false },
      false,
      "Geçerli bir tutar girin.",
    ],
  ])("%s", (_, c, total, hasBuyer, expected, savable, note) => {
    const state = saleState(c, total, hasBuyer);
    expect(state.payment).toMatchObject(expected);
    expect(canSaveSale(state)).toBe(savable);
    expect(saleNote(state)).toBe(note);
  });

  it("marks the steps and the summary's payment line", () => {
    const credit = saleState(choice({ mode: "credit" }), 100_000);
    expect([buyerStepState(credit), paymentStepState(credit), paymentSummary(credit)]).toEqual([
      "bad",
      "done",
      "₺1.000 borç",
    ]);
    const overpaid = saleState(choice({ mode: "mixed", mixed: { cash: "600", card: "500", transfer: "" } }), 100_000);
    expect([buyerStepState(overpaid), paymentStepState(overpaid), paymentSummary(overpaid)]).toEqual([
      "skip",
      "bad",
      "Ödendi",
    ]);
    const missing = saleState(choice({}), null);
    expect([paymentStepState(missing), paymentSummary(missing)]).toEqual(["todo", ""]);
  });

  it("never saves without a branch or while saving", () => {
    expect(canSaveSale({ ...saleState(choice({}), 100_000), hasBranch: false })).toBe(false);
    expect(canSaveSale({ ...saleState(choice({}), 100_000), saving: true })).toBe(false);
  });
});

describe("the sale lines", () => {
  it("sends devices with their warranty and products with their quantity, in basket order", () => {
    const lines = [
      productRow("12,5", 3, { id: "p9" }),
      deviceRow("1.000", { id: "d9", warrantyDays: 180 } as Partial<BasketLine>),
    ];
    expect(saleLines(lines)).toEqual([
      { productId: "p9", quantity: 3, price: 1_250 },
      { itemId: "d9", price: 100_000, warrantyDays: 180 },
    ]);
    expect(saleLines([deviceRow("0")])).toBeNull();
  });
});

describe("saleWarrantyMemory", () => {
  afterEach(() => localStorage.clear());
  it.each<[string, string | null, number]>([
    ["90 kept", "90", 90],
    ["a year", "365", 365],
    ["none stored", null, 0],
    ["45 is no preset", "45", 0],
    ["not a number", "abc", 0],
    ["exponent text", "9e1", 0],
    ["a negative", "-30", 0],
  ])("%s", (_, stored, days) => {
    if (stored !== null) localStorage.setItem(SALE_WARRANTY_KEY, stored);
    expect(saleWarrantyMemory.read()).toBe(days);
  });

  it("writes decimal text, and a broken storage reads as 0", () => {
    saleWarrantyMemory.write(180);
    expect(localStorage.getItem(SALE_WARRANTY_KEY)).toBe("180");
    const original = Storage.prototype.getItem;
    Storage.prototype.getItem = () => {
      throw new Error("blocked");
    };
    try {
      expect(saleWarrantyMemory.read()).toBe(0);
      expect(() => saleWarrantyMemory.write(30)).not.toThrow();
    } finally {
      Storage.prototype.getItem = original;
    }
  });
});
