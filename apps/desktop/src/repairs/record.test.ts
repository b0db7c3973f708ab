import { describe, expect, it } from "vitest";
import { REPAIR_STATUSES } from "../domain/vocabulary";
import { faultSummary, isClosed, nextSteps, repairLabelData, repairSchema, STATUS_ROAD } from "./record";

const base = {
  id: "4f1c2a3b-1111-4222-8333-444455556666",
  ticketNo: 1042,
  branchId: "9c8b7a6d-5e4f-4321-a0b1-000000000001",
  status: "received",
  createdAt: "2026-01-05T10:00:00.000Z",
  contact: { id: "4f1c2a3b-1111-4222-8333-444455550000", name: "İsmail Yılmaz", phone: null },
  device: "Apple iPhone 13",
  category: "phone",
  identifiers: [],
  faults: ["screen_broken", "Kapak ayrılmış"],
  faultNote: null,
  accessories: [],
  preexistingDamage: null,
  hasPasscode: false,
  passcodeKind: null,
  promisedAt: null,
  promisedUntil: null,
  promisedAllDay: false,
  estimate: null,
  estimateMax: null,
  approvedPrice: null,
  finalPrice: null,
  paid: 0,
  deliveredAt: null,
  warrantyDays: null,
  warrantyUntil: null,
  warrantyOfTicketNo: null,
  trackCode: "abc",
  parts: [],
  payments: [],
  events: [],
};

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
