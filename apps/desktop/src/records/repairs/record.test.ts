import { describe, expect, it } from "vitest";
import { REPAIR_STATUSES } from "../../domain/vocabulary";
import { plainRepairAnswer } from "../../../tests/unit/repairAnswer";
import { faultSummary, isClosed, nextSteps, repairLabelData, repairSchema, STATUS_ROAD } from "./record";

const base = { ...plainRepairAnswer, faults: ["screen_broken", "Kapak ayrılmış"] };

describe("repair record", () => {
  it("builds label data with catalogue faults by label and custom ones unchanged", () => {
    const repair = repairSchema.parse(base);
    expect(repairLabelData(repair, "Tekno GSM")).toEqual({
      repairId: base.id,
      ticketNo: 1042,
      createdAt: base.createdAt,
      customer: "İsmail Yılmaz",
      device: "Apple iPhone 13",
      faults: ["Ekran kırık", "Kapak ayrılmış"],
      shopName: "Tekno GSM",
    });
  });

  it("refuses a malformed record", () => {
    expect(repairSchema.safeParse({ ...base, status: "lost" }).success).toBe(false);
    expect(repairSchema.safeParse({ ...base, paid: "12" }).success).toBe(false);
  });

  it.each([
    [{ status: "delivered", deliveredAt: "2026-01-06T10:00:00Z" }, true, 0],
    [{ status: "returned_unrepaired", deliveredAt: "2026-01-06T10:00:00Z" }, true, 0],
    [{ status: "returned_unrepaired", deliveredAt: null }, false, 1],
    [{ status: "awaiting_approval", deliveredAt: null }, false, 2],
  ] as const)("closed and next steps of %o", (repair, closed, steps) => {
    expect(isClosed(repair)).toBe(closed);
    expect(nextSteps(repair)).toHaveLength(steps);
  });

  it("gives every status a road entry", () => {
    expect(Object.keys(STATUS_ROAD).sort()).toEqual([...REPAIR_STATUSES].sort());
  });

  it.each([
    [[], ""],
    [["battery"], "Batarya"],
    [["Özel arıza", "battery", "camera"], "Özel arıza +2"],
  ])("fault summary of %o", (faults, text) => {
    expect(faultSummary(faults)).toBe(text);
  });
});
