import { describe, expect, it } from "vitest";
import { initialPaymentChoice } from "../ui/payment";
import {
  defaultFinalPrice,
  deliveryValues,
  mainRoad,
  messageFields,
  nextTarget,
  paymentLine,
  sideRoad,
} from "./detailRules";
import { repairRecord } from "../../tests/unit/repairAnswer";

const states = (status: Parameters<typeof mainRoad>[0], closed = false) =>
  mainRoad(status, closed).map((node) => node.state);

describe("status road", () => {
  it.each([
    ["received", false, ["current", "future", "future", "future", "future"]],
    ["diagnosing", false, ["past", "current", "future", "future", "future"]],
    ["awaiting_approval", false, ["past", "past", "future", "future", "future"]],
    ["awaiting_parts", false, ["past", "past", "future", "future", "future"]],
    ["in_repair", false, ["past", "past", "current", "future", "future"]],
    ["ready", false, ["past", "past", "past", "current", "future"]],
    ["delivered", true, ["past", "past", "past", "past", "current"]],
    ["returned_unrepaired", false, ["past", "past", "skipped", "skipped", "future"]],
    ["returned_unrepaired", true, ["past", "past", "skipped", "skipped", "past"]],
  ] as const)("%s (closed %s)", (status, closed, expected) => {
    expect(states(status, closed)).toEqual(expected);
  });

  it("lights the links up to the rank, pauses before repair while waiting, and lights delivery once closed", () => {
    expect(mainRoad("awaiting_parts", false).map((node) => [node.litBefore, node.pausedBefore])).toEqual([
      [false, false],
      [true, false],
      [false, true],
      [false, false],
      [false, false],
    ]);
    expect(mainRoad("returned_unrepaired", true).at(-1)?.litBefore).toBe(true);
    expect(sideRoad("awaiting_parts").map((node) => node.state)).toEqual(["future", "current", "future"]);
    expect([
      nextTarget("received"),
      nextTarget("diagnosing"),
      nextTarget("awaiting_approval"),
      nextTarget("ready"),
    ]).toEqual(["diagnosing", "awaiting_approval", null, null]);
  });
});

describe("delivery", () => {
  const base = {
    paid: 0,
    outcome: "repaired" as const,
    finalText: "1000",
    warrantyText: "90",
    choice: initialPaymentChoice,
    overpayment: "refund" as const,
    refundMethod: "card" as const,
  };
  it.each([
    [
      "the whole price in cash",
      {},
      { canSubmit: true, credit: 0, sent: [{ amount: 100000, method: "cash", direction: "in" }] },
    ],
    [
      "on credit",
      { choice: { ...initialPaymentChoice, mode: "credit" as const } },
      { canSubmit: true, credit: 100000, sent: [] },
    ],
    [
      "more taken than owed",
      { choice: { ...initialPaymentChoice, single: "1200" } },
      { canSubmit: false, tooMuch: true },
    ],
    [
      "a refund by card",
      { paid: 150000 },
      { refund: 50000, sent: [{ amount: 50000, method: "card", direction: "out" }] },
    ],
    ["an excess kept on the account", { paid: 150000, overpayment: "keep" as const }, { refund: 50000, sent: [] }],
    ["a warranty of 731 days", { warrantyText: "731" }, { canSubmit: false, warrantyError: true }],
    [
      "no warranty for an unrepaired device",
      { outcome: "unrepaired" as const, warrantyText: "" },
      { canSubmit: true, warrantyError: false },
    ],
    ["an unreadable price", { finalText: "on" }, { canSubmit: false, final: null }],
  ])("%s", (_name, changes, expected) => {
    expect(deliveryValues({ ...base, ...changes })).toMatchObject(expected);
  });

  it("starts from the approved price, else the estimate, and from 0 for an unrepaired device", () => {
    expect(defaultFinalPrice({ approvedPrice: 500, estimate: 300 }, "repaired")).toBe(500);
    expect(defaultFinalPrice({ approvedPrice: null, estimate: 300 }, "repaired")).toBe(300);
    expect(defaultFinalPrice({ approvedPrice: 500, estimate: 300 }, "unrepaired")).toBe(0);
  });
});

describe("customer message and payment lines", () => {
  const repair = repairRecord({
    ticketNo: 7,
    branchId: "b",
    status: "ready",
    createdAt: "2026-01-05T10:00:00Z",
    contact: { id: "c", name: "Ayşe", phone: null },
    device: "iPhone",
    estimate: 100000,
    approvedPrice: 120000,
    paid: 20000,
  });

  it.each([
    ["ready", 20000, "₺1.000"],
    ["awaiting_approval", 20000, "₺1.200"],
    ["ready", 120000, undefined],
  ] as const)("%s with %d paid names %s", (status, paid, price) => {
    expect(messageFields({ ...repair, status, paid }, "Tekno", 30).price).toBe(price);
  });

  it("writes a refund with a minus and a voided payment as such", () => {
    expect(
      paymentLine({
        id: "p",
        amount: 5000,
        method: "cash",
        direction: "out",
        by: "Ali",
        createdAt: "2026-01-05T10:00:00Z",
        voidedAt: "2026-01-05T11:00:00Z",
      }),
    ).toEqual({ text: "5 Oca · Nakit · İade · Ali · İptal edildi", amount: "−₺50" });
  });
});
