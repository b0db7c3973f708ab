import { describe, expect, it } from "vitest";
import { registrationEnd, registrationUntil, simDaysLeft, worstRegistryResult } from "./devices";

describe("registrationEnd", () => {
  it.each([
    ["2023-05-10", "2026-05-10"],
    ["2024-02-29", "2027-03-01"],
    ["2024-02-28", "2027-02-28"],
    ["2025-02-30", null],
    ["", null],
  ])("%j ends on %j", (day, end) => {
    expect(registrationEnd(day)).toBe(end);
  });
});

describe("registrationUntil", () => {
  const may10 = { registered: true, registeredAt: "2023-05-10" };
  it.each([
    ["registered, the day before the end", [may10], "2026-05-09", { until: "2026-05-10" }],
    ["on the end day itself", [may10], "2026-05-10", null],
    ["not registered", [{ registered: false, registeredAt: "2025-01-01" }], "2025-06-01", null],
    ["no records", [], "2025-06-01", null],
    ["registered with no day", [may10, { registered: true }], "2030-01-01", { until: null }],
    [
      "the latest end of several",
      [may10, { registered: true, registeredAt: "2024-02-29" }],
      "2026-01-01",
      { until: "2027-03-01" },
    ],
  ])("%s", (_, records, today, expected) => {
    expect(registrationUntil(records, today)).toEqual(expected);
  });
});

describe("simDaysLeft", () => {
  it.each([
    ["start 30 days ago", { simSince: "2025-01-01" }, "2025-01-31", 90],
    ["start today", { simSince: "2025-01-31" }, "2025-01-31", 120],
    ["125 days after the start", { simSince: "2025-01-01" }, "2025-05-06", -5],
    ["no start known", {}, "2025-01-31", 120],
    ["start marked unknown", { simUnknown: true, simSince: "2025-01-01" }, "2025-01-31", null],
  ])("%s", (_, record, today, days) => {
    expect(simDaysLeft(record, today)).toBe(days);
  });
});

describe("worstRegistryResult", () => {
  it.each([
    [["registered", "stolen"], "stolen"],
    [["registered", "unregistered"], "unregistered"],
    [[null, "registered"], null],
    [["registered", null], "registered"],
    [[], null],
  ] as const)("%j → %j", (results, worst) => {
    expect(worstRegistryResult(results)).toBe(worst);
  });
});
