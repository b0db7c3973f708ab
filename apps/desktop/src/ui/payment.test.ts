import { describe, expect, it } from "vitest";
import { choiceToPayments, initialPaymentChoice, settlePayments, type PaymentChoiceState } from "./payment";

const mixed = (cash: string, card: string, transfer: string): PaymentChoiceState => ({
  mode: "mixed",
  mixed: { cash, card, transfer },
});

describe("choiceToPayments", () => {
  it.each([
    ["the initial state takes the whole amount in cash", initialPaymentChoice, [{ method: "cash", amount: 150000 }]],
    ["an emptied amount field puts everything on credit", { ...initialPaymentChoice, single: "" }, []],
    ["garbage in the amount field", { ...initialPaymentChoice, single: "abc" }, null],
    [
      "a typed card amount",
      { ...initialPaymentChoice, mode: "card", single: "1.000,50" },
      [{ method: "card", amount: 100050 }],
    ],
    ["credit mode", { ...initialPaymentChoice, mode: "credit", single: "50" }, []],
    [
      "mixed with one field empty",
      mixed("100", "", "50,5"),
      [
        { method: "cash", amount: 10000 },
        { method: "transfer", amount: 5050 },
      ],
    ],
    ["mixed with garbage", mixed("100", "x", ""), null],
    ["mixed all empty", mixed("", "", ""), []],
  ] as const)("%s", (_, state, payments) => {
    expect(choiceToPayments(state as PaymentChoiceState, 150000)).toEqual(payments);
  });
});

describe("settlePayments", () => {
  it.each([
    [
      "more paid before than the final price",
      [1000, 1500, [{ method: "cash", amount: 300 }]],
      { refund: 500, owed: 0, pay: 300, credit: 0 },
    ],
    [
      "part paid now, rest on credit",
      [1000, 200, [{ method: "cash", amount: 500 }]],
      { refund: 0, owed: 800, pay: 500, credit: 300 },
    ],
    [
      "more taken than owed",
      [1000, 200, [{ method: "card", amount: 900 }]],
      { refund: 0, owed: 800, pay: 900, credit: -100 },
    ],
    ["no payments", [1000, 0, null], { refund: 0, owed: 1000, pay: 0, credit: 1000 }],
  ] as const)("%s", (_, [finalPrice, paidBefore, payments], settlement) => {
    expect(settlePayments(finalPrice, paidBefore, payments)).toEqual(settlement);
  });
});
