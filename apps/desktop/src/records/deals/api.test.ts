import { describe, expect, it } from "vitest";
import { ApiError } from "../../data/errors";
import { dealListRequestQuery, saleErrorText, stockShortage, voidErrorText } from "./api";

const P1 = "0c6f3d2e-1a2b-4c3d-8e4f-000000000001";
const P2 = "0c6f3d2e-1a2b-4c3d-8e4f-000000000002";
const shortage = (details: unknown) => new ApiError(409, "insufficient_stock", details);

describe("stockShortage", () => {
  it.each<[string, unknown, ReturnType<typeof stockShortage>]>([
    ["a shortage with both details", shortage({ productId: P1, available: 2 }), { productId: P1, available: 2 }],
    ["none left", shortage({ productId: P1, available: 0 }), { productId: P1, available: 0 }],
    ["available as text", shortage({ productId: P1, available: "2" }), null],
    ["available not finite", shortage({ productId: P1, available: Number.NaN }), null],
    ["no product", shortage({ available: 2 }), null],
    ["no details", shortage(undefined), null],
    [
      "another code with the same details",
      new ApiError(409, "product_archived", { productId: P1, available: 2 }),
      null,
    ],
    ["not an API error", new Error("insufficient_stock"), null],
  ])("%s", (_, error, expected) => expect(stockShortage(error)).toEqual(expected));
});

describe("the sale's save error", () => {
  const basket = [
    { kind: "device", id: P2, label: "iPhone 13 · 128 GB" },
    { kind: "product", id: P1, label: "Şarj kablosu USB-C" },
  ];
  it.each<[string, unknown, string]>([
    [
      "a shortage names the product's line",
      shortage({ productId: P1, available: 2 }),
      "Şarj kablosu USB-C: bu şubede stokta yalnızca 2 adet var.",
    ],
    // A device line with the same id is not the product the shortage names.
    [
      "a shortage of a product not in the basket has no label",
      shortage({ productId: P2, available: 0 }),
      ": bu şubede stokta yalnızca 0 adet var.",
    ],
    [
      "another refusal shows its own text",
      new ApiError(409, "product_archived"),
      "Bu ürün arşivde. Kullanmak için arşivden çıkarın.",
    ],
    ["a shortage without details is the plain code text", shortage(undefined), "Stokta yeterli ürün yok."],
    ["no answer", new ApiError(0, "network"), "Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin."],
  ])("%s", (_, error, text) => expect(saleErrorText(error, basket)).toBe(text));
});

describe("the void's error", () => {
  const lines = [
    { productId: null, label: "iPhone 13", quantity: 1 },
    { productId: P1, label: "Kılıf", quantity: 10 },
  ];
  it.each<[string, unknown, string]>([
    [
      "10 bought, 7 still in stock",
      shortage({ productId: P1, available: 7 }),
      "Kılıf: bu alıştaki 3 adet artık stokta yok (satılmış ya da düzeltilmiş). Önce stoğu düzeltin.",
    ],
    [
      "all gone",
      shortage({ productId: P1, available: 0 }),
      "Kılıf: bu alıştaki 10 adet artık stokta yok (satılmış ya da düzeltilmiş). Önce stoğu düzeltin.",
    ],
    ["a product the deal does not hold", shortage({ productId: P2, available: 1 }), "Stokta yeterli ürün yok."],
    ["a device moved since", new ApiError(409, "item_sold"), "Cihaz satılmış; önce satışı iptal edin."],
  ])("%s", (_, error, text) => expect(voidErrorText(error, lines)).toBe(text));
});

describe("the deals list's query", () => {
  it.each<[string, Parameters<typeof dealListRequestQuery>[0], number, Record<string, string | undefined>]>([
    [
      "first page without a search",
      { kind: "sale", q: "", sort: "newest" },
      0,
      { kind: "sale", offset: "0", sort: "newest", q: undefined },
    ],
    [
      "blank search is left out",
      { kind: "purchase", q: "   ", sort: "oldest" },
      50,
      { kind: "purchase", offset: "50", sort: "oldest", q: undefined },
    ],
    [
      "search trimmed",
      { kind: "sale", q: "  Kerem ", sort: "amountDesc" },
      0,
      { kind: "sale", offset: "0", sort: "amountDesc", q: "Kerem" },
    ],
  ])("%s", (_, params, offset, query) => expect(dealListRequestQuery(params, offset)).toEqual(query));
});
