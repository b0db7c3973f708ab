import { afterEach, describe, expect, it, vi } from "vitest";
import { amountProblem, categoryChoice, initialMoneyForm, moneyBody, type MoneyFormState } from "./moneyForm";
import { listItems, monthName } from "./moneyList";
import type { MoneyEntry, MoneyEntryPage } from "./moneyData";

const branchId = "9c8b7a6d-5e4f-4321-a0b1-000000000001";
const today = "2025-03-14";
const form = (change: Partial<MoneyFormState>): MoneyFormState => ({
  ...initialMoneyForm("expense", today),
  category: "rent",
  amountText: "100",
  ...change,
});

afterEach(() => {
  vi.useRealTimers();
  delete process.env.TZ;
});

describe("money-entry body", () => {
  it.each([
    ["0", null, true],
    ["abc", null, true],
    ["2,50", 250, false],
    ["1.250,75", 125_075, false],
    ["", null, false],
  ])("the amount %j sends %j", (amountText, amount, complains) => {
    vi.useFakeTimers({ now: new Date("2025-03-14T09:00:00Z"), toFake: ["Date"] });
    expect(amountProblem(amountText)).toBe(complains);
    expect(moneyBody(form({ amountText }), branchId)?.amount ?? null).toBe(amount);
  });

  it.each([
    ["runs of blanks become one", "  Vitrin   camı  tamiri ", "Vitrin camı tamiri"],
    ["40 characters pass", "x".repeat(40), "x".repeat(40)],
    ["41 characters fail", "x".repeat(41), null],
    ["blank fails", "   ", null],
  ])("a custom name: %s", (_case, customName, sent) => {
    vi.useFakeTimers({ now: new Date("2025-03-14T09:00:00Z"), toFake: ["Date"] });
    const body = moneyBody(form({ category: "custom", customName }), branchId);
    expect(body?.customCategory ?? null).toBe(sent);
  });

  it.each([
    ["no branch", {}, null, false],
    ["today", { occurredOn: today }, branchId, true],
    ["no day (today on the server)", { occurredOn: null }, branchId, true],
    // 21:30 UTC on the 14th is already the 15th in Istanbul but the form's clock says the 15th is the future
    ["tomorrow in Istanbul", { occurredOn: "2025-03-16" }, branchId, false],
    ["a code of the other kind", { category: "line" }, branchId, false],
  ])("%s", (_case, change, branch, passes) => {
    vi.useFakeTimers({ now: new Date("2025-03-14T21:30:00Z"), toFake: ["Date"] });
    expect(moneyBody(form(change), branch) !== null).toBe(passes);
  });

  it("a day that is today in Istanbul but tomorrow nowhere else still passes; the day after does not", () => {
    vi.useFakeTimers({ now: new Date("2025-03-14T21:30:00Z"), toFake: ["Date"] });
    expect(moneyBody(form({ occurredOn: "2025-03-15" }), branchId)).not.toBeNull();
    expect(moneyBody(form({ occurredOn: "2025-03-16" }), branchId)).toBeNull();
  });

  it("leaves out the custom name for a fixed code and an empty note", () => {
    vi.useFakeTimers({ now: new Date("2025-03-14T09:00:00Z"), toFake: ["Date"] });
    const body = moneyBody(form({ customName: "eski", note: "  " }), branchId);
    expect(body).toEqual({
      branchId,
      kind: "expense",
      category: "rent",
      amount: 10_000,
      method: "cash",
      occurredOn: today,
    });
  });

  it.each([
    [{ category: "rent" }, { pressed: "rent", nameOpen: false }],
    [
      { category: "custom", customName: "" },
      { pressed: "new", nameOpen: true },
    ],
    [
      { category: "custom", customName: "Reklam " },
      { pressed: "custom:Reklam", nameOpen: false },
    ],
    [
      { category: "custom", customName: "Reklam panosu" },
      { pressed: "new", nameOpen: true },
    ],
  ])("category chips for %j", (change, choice) => {
    expect(categoryChoice(form(change), ["Reklam", "Kırtasiye"])).toEqual(choice);
  });
});

const entry = (occurredOn: string, id = occurredOn): MoneyEntry => ({
  id,
  kind: "expense",
  category: "rent",
  amount: 100,
  method: "cash",
  occurredOn,
  branch: "Merkez",
  by: "A",
  createdAt: `${occurredOn}T09:00:00Z`,
  voidedAt: null,
});

describe("month headers", () => {
  const pages: MoneyEntryPage[] = [
    {
      entries: [entry("2025-03-02"), entry("2025-03-01")],
      months: [{ month: "2025-03", income: 0, expense: 100 }],
      next: 2,
    },
    {
      entries: [entry("2025-03-01", "b"), entry("2025-02-28")],
      months: [
        { month: "2025-03", income: 5, expense: 300 },
        { month: "2025-02", income: 0, expense: 100 },
      ],
      next: null,
    },
  ];

  it("start at every change of month across pages, with the latest totals", () => {
    const headers = listItems(pages, "newest").filter((i) => i.type === "month");
    expect(headers).toEqual([
      { type: "month", month: "2025-03", totals: { month: "2025-03", income: 5, expense: 300 } },
      { type: "month", month: "2025-02", totals: { month: "2025-02", income: 0, expense: 100 } },
    ]);
  });

  it("are left out when sorted by amount", () => {
    expect(listItems(pages, "amountDesc").every((i) => i.type === "entry")).toBe(true);
  });

  it.each(["America/New_York", "Pacific/Auckland", "Europe/Istanbul"])(
    "name the month alike on a computer in %s",
    (zone) => {
      process.env.TZ = zone;
      expect([monthName("2025-03"), monthName("2025-01"), monthName("2024-12")]).toEqual([
        "Mart 2025",
        "Ocak 2025",
        "Aralık 2024",
      ]);
    },
  );
});
