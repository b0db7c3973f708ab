import { describe, expect, it } from "vitest";
import { dueFromAddress, readScan, repairListFilter, searchableText } from "./listQuery";

describe("repair list query", () => {
  it.each([
    [
      { view: "ready", due: "overdue", sort: "oldest", search: "ismail" },
      { q: "ismail", sort: "oldest" },
    ],
    [
      { view: "ready", due: "today", sort: "newest", search: "" },
      { due: "today", sort: "newest" },
    ],
    [
      { view: "closed", due: null, sort: "promised", search: "" },
      { status: "closed", sort: "promised" },
    ],
  ] as const)("%o asks for %o", (state, filter) => {
    expect(repairListFilter(state)).toEqual(filter);
  });

  it.each([
    ["due=today", "today"],
    ["due=overdue&x=1", "overdue"],
    ["due=later", null],
    ["", null],
  ])("due from ?%s", (query, due) => {
    expect(dueFromAddress(new URLSearchParams(query))).toBe(due);
  });

  const id = "4f1c2a3b-1111-4222-8333-444455556666";
  it.each([
    [`TAMREL:R:${id}`, { kind: "open", repairId: id }],
    // A US-layout scanner on a Turkish keyboard: ":" arrives as "Ş", "-" as "*".
    [`TAMRELŞRŞ${id.replace(/-/g, "*")}`, { kind: "open", repairId: id }],
    [`tamrelşrş${id.toUpperCase().replace(/-/g, "*")}`, { kind: "open", repairId: id }],
    ["IMEI: 490154203237518 / SN X", { kind: "search", text: "490154203237518" }],
    ["IMEI 490154203237519", { kind: "search", text: "IMEI 490154203237519" }],
    ["  1042 ", { kind: "search", text: "1042" }],
  ] as const)("Enter on %s", (text, outcome) => {
    expect(readScan(text)).toEqual(outcome);
  });

  it.each([
    ["ismail", false, "ismail"],
    ["Tam", false, "Tam"],
    ["TAMREL:R:0f", false, ""],
    ["TAMRELŞRŞ0f", false, ""],
    ["tamrel", false, ""],
    ["TAMREL:R:nothing", true, "TAMREL:R:nothing"],
  ] as const)("%s (Enter pressed: %s) searches %o", (typed, entered, searched) => {
    expect(searchableText(typed, entered)).toBe(searched);
  });
});
