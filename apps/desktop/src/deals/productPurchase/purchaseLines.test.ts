import { describe, expect, it } from "vitest";
import { initialPaymentChoice, type PaymentChoiceState } from "../../ui/payment";
import {
  addPurchaseProduct,
  canSavePurchase,
  purchaseNote,
  purchaseState,
  purchaseStepStates,
  purchaseSummaryLines,
  type PurchaseLine,
} from "./purchaseLines";

const line = (qty: string, cost: string, id = `p${qty}${cost}`): PurchaseLine => ({ id, name: id, qty, cost });
const cash = (single?: string): PaymentChoiceState => ({
  ...initialPaymentChoice,
  ...(single !== undefined ? { single } : {}),
});
const mixed = (cashText: string, card: string): PaymentChoiceState => ({
  mode: "mixed",
  mixed: { cash: cashText, card, transfer: "" },
});

describe("product purchase arithmetic", () => {
  it.each([
    // lines, payment, seller, total, paid now, seller needed, overpaid, note
    [[line("2", "250"), line("3", "100,50")], cash(), false, 80_150, 80_150, false, false, null],
    [[line("10", "100")], cash("400"), false, 100_000, 40_000, true, false, "Borç kalacaksa satıcı seçin."],
    [[line("10", "100")], cash("400"), true, 100_000, 40_000, false, false, null],
    [[line("10", "100")], { ...initialPaymentChoice, mode: "credit" as const }, true, 100_000, 0, false, false, null],
    [
      [line("1", "100")],
      mixed("80", "30"),
      true,
      10_000,
      11_000,
      false,
      true,
      "Girilen ödeme toplamdan ₺10 fazla. Tutarı düzeltin.",
    ],
    [[line("", "100")], cash(), false, 0, 0, false, false, "Geçerli bir tutar girin."],
    [[line("2", "0")], cash(), false, 0, 0, false, false, "Geçerli bir tutar girin."],
    [[line("2", "")], cash(), false, 0, 0, false, false, "Geçerli bir tutar girin."],
    [[], cash(), false, 0, 0, false, false, "Ürün eklemek için arayın veya barkod okutun."],
  ])("%#: total, payments now, seller and note", (lines, choice, seller, total, paid, needed, overpaid, note) => {
    const state = purchaseState(lines, choice, seller);
    expect([state.total, state.paidNow, state.sellerNeeded, state.overpaid]).toEqual([total, paid, needed, overpaid]);
    expect(purchaseNote(lines, state)).toBe(note);
  });

  it("reads an unparsable payment as no valid entries: the save waits", () => {
    const state = purchaseState([line("1", "100")], cash("12,555"), true);
    expect(state.entries).toBeNull();
    expect(purchaseStepStates([line("1", "100")], state, true).payment).toBe("bad");
    expect(canSavePurchase(state, "b", false)).toBe(false);
  });

  it("saves only with a branch, valid entries, no missing seller, no overpayment and no save running", () => {
    const ok = purchaseState([line("1", "100")], cash(), false);
    expect(canSavePurchase(ok, "b", false)).toBe(true);
    expect(canSavePurchase(ok, null, false)).toBe(false);
    expect(canSavePurchase(ok, "b", true)).toBe(false);
    expect(canSavePurchase(purchaseState([line("1", "100")], cash("40"), false), "b", false)).toBe(false);
  });

  it("adds a product once, raising its quantity on a second pick, with the last cost proposed", () => {
    const first = addPurchaseProduct([], { id: "a", name: "Kılıf", lastCost: 1250 });
    expect(first).toEqual([{ id: "a", name: "Kılıf", qty: "1", cost: "12,5" }]);
    const twice = addPurchaseProduct(first, { id: "a", name: "Kılıf", lastCost: 1250 });
    expect(twice).toEqual([{ id: "a", name: "Kılıf", qty: "2", cost: "12,5" }]);
    const emptied = addPurchaseProduct([{ ...first[0], qty: "" }], { id: "a", name: "Kılıf", lastCost: 1250 });
    expect(emptied[0].qty).toBe("1");
    expect(addPurchaseProduct(first, { id: "b", name: "Kablo", lastCost: null })[1].cost).toBe("");
  });

  it("sums the summary: kinds, units, and what stays owed", () => {
    const lines = [line("2", "250", "a"), line("3", "100", "b")];
    const state = purchaseState(lines, cash("500"), true);
    const summary = purchaseSummaryLines(lines, state, "Mehmet", purchaseStepStates(lines, state, true));
    expect(summary.map((l) => l.value)).toEqual(["2 çeşit · 5 adet", "Mehmet", "₺300 borç"]);
  });
});
