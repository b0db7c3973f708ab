import { describe, expect, it } from "vitest";
import { searchTerm, whoText } from "./DealList";
import { dealsView } from "./DealsPage";

const ID = "4b8a3c2d-1e0f-4a5b-8c7d-000000000001";

describe("what the deals route shows", () => {
  it.each<[string, string | undefined, string | undefined, ReturnType<typeof dealsView>]>([
    ["no segment: sales", undefined, undefined, { view: "list", kind: "sale", id: null }],
    ["purchases", "purchase", undefined, { view: "list", kind: "purchase", id: null }],
    ["an unknown kind reads as sales", "anything", ID, { view: "list", kind: "sale", id: ID }],
    ["a purchase record", "purchase", ID, { view: "list", kind: "purchase", id: ID }],
    ["the sale form", "sale", "new", { view: "saleForm" }],
    ["the device purchase form", "purchase", "new", { view: "devicePurchaseForm" }],
    ["the product purchase form", "purchase", "products", { view: "productPurchaseForm" }],
  ])("%s", (_, segment, second, view) => expect(dealsView(segment, second)).toEqual(view));
});

describe("the deals list", () => {
  it.each<[string, string]>([
    ["Etiket 490154203237518 128GB", "490154203237518"],
    ["  Kerem Aksoy  ", "Kerem Aksoy"],
    ["490154203237519", "490154203237519"],
  ])("Enter on %j searches %j", (text, term) => expect(searchTerm(text)).toBe(term));

  it.each<[string, "sale" | "purchase", string | null, string]>([
    ["a buyer", "sale", "Gizem Polat", "Gizem Polat"],
    ["a sale without a buyer", "sale", null, "Perakende (müşteri yok)"],
    ["a purchase without a seller", "purchase", null, "Satıcı belirtilmedi"],
  ])("%s", (_, kind, who, text) => expect(whoText({ kind, who })).toBe(text));
});
