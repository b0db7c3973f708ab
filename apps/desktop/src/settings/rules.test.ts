import { describe, expect, it } from "vitest";
import { normalizePhone as standInNormalizePhone } from "../../../../tools/dev-api/lib/phone.mjs";
import { normalizePhone } from "../domain/phone";
import { SharedSchemas } from "../domain/schemas";
import {
  branchDraftChanged,
  canEditMember,
  daysFieldText,
  daysLeft,
  invitableBranches,
  invitationTimeLeft,
  daysValue,
  heldBackBranches,
  invitationShareText,
  isDeletionWord,
  mergedBranches,
  sameModuleSet,
  shownSection,
  switchModule,
  type Viewer,
} from "./rules";
import { settingsTexts } from "./texts";

describe("sections", () => {
  it.each([
    ["owner", undefined, "shop"],
    ["owner", "nonsense", "shop"],
    ["owner", "branches", "branches"],
    ["owner", "computer", "computer"],
    ["manager", undefined, "team"],
    ["manager", "shop", "team"],
    ["manager", "branches", "team"],
    ["manager", "profile", "profile"],
    ["staff", "shop", "profile"],
    ["staff", "team", "profile"],
    ["staff", "computer", "computer"],
  ] as const)("%s at %s sees %s", (role, routeId, shown) => {
    expect(shownSection(role, routeId)).toBe(shown);
  });
});

describe("modules", () => {
  it.each([
    [["repairs", "devices"], ["devices", "repairs"], true],
    [["products", "repairs", "devices"], ["repairs", "devices", "products"], true],
    [["repairs"], ["repairs", "devices"], false],
    [[], [], true],
    [["repairs"], ["devices"], false],
  ] as const)("%j against %j: same %s", (a, b, same) => {
    expect(sameModuleSet(a, b)).toBe(same);
  });

  it("adds a module switched on at the end and removes one switched off", () => {
    expect(switchModule(["devices", "products"], "repairs", true)).toEqual(["devices", "products", "repairs"]);
    expect(switchModule(["repairs", "devices"], "repairs", false)).toEqual(["devices"]);
  });
});

describe("days field", () => {
  it.each([
    ["8a1", "81"],
    ["-5", "5"],
    ["1.5", "15"],
    ["12345", "123"],
    ["٣", ""],
    ["", ""],
  ])("typing %j keeps %j", (typed, kept) => {
    expect(daysFieldText(typed)).toBe(kept);
  });

  it.each([
    ["731", 0, 730, null],
    ["730", 0, 730, 730],
    ["0", 0, 730, 0],
    ["0", 1, 365, null],
    ["366", 1, 365, null],
    ["007", 1, 365, 7],
    ["", 0, 730, null],
  ] as const)("%j in %i..%i is %s", (text, min, max, value) => {
    expect(daysValue(text, min, max)).toBe(value);
  });

  it("names the range in its message", () => {
    expect(settingsTexts.days.range(0, 730)).toBe("0 ile 730 gün arasında bir sayı girin.");
  });
});

describe("branch edit", () => {
  const stored = { name: "Merkez", phone: "+902321112233", address: null };
  it.each([
    ["the stored texts", { name: "Merkez", phone: "0232 111 22 33", address: "" }, false],
    ["blanks around them", { name: " Merkez ", phone: " 0232 111 22 33 ", address: "  " }, false],
    ["the phone in another form", { name: "Merkez", phone: "02321112233", address: "" }, true],
    ["an emptied phone", { name: "Merkez", phone: "", address: "" }, true],
    ["an address where none was", { name: "Merkez", phone: "0232 111 22 33", address: "Alsancak" }, true],
    ["another name", { name: "Merkez 2", phone: "0232 111 22 33", address: "" }, true],
  ])("%s: changed %s", (_what, draft, changed) => {
    expect(branchDraftChanged(stored, draft)).toBe(changed);
  });
});

describe("canEditMember", () => {
  const A = "branch-a";
  const B = "branch-b";
  const C = "branch-c";
  const owner: Viewer = { role: "owner", userId: "me", branchIds: [A, B, C] };
  const manager: Viewer = { role: "manager", userId: "me", branchIds: [A, B] };
  const staff: Viewer = { role: "staff", userId: "me", branchIds: [A] };
  it.each([
    ["owner edits a manager", owner, { userId: "x", role: "manager", branchIds: [C] }, true],
    ["owner edits staff", owner, { userId: "x", role: "staff", branchIds: [A] }, true],
    ["owner never edits an owner", owner, { userId: "x", role: "owner", branchIds: [] }, false],
    ["owner never edits themself", owner, { userId: "me", role: "owner", branchIds: [] }, false],
    ["manager edits staff within their branches", manager, { userId: "x", role: "staff", branchIds: [A, B] }, true],
    ["manager edits staff of one of their branches", manager, { userId: "x", role: "staff", branchIds: [B] }, true],
    ["manager not staff also elsewhere", manager, { userId: "x", role: "staff", branchIds: [A, C] }, false],
    ["manager not staff only elsewhere", manager, { userId: "x", role: "staff", branchIds: [C] }, false],
    ["manager not another manager", manager, { userId: "x", role: "manager", branchIds: [A] }, false],
    ["manager not themself", manager, { userId: "me", role: "manager", branchIds: [A] }, false],
    ["manager not an owner", manager, { userId: "x", role: "owner", branchIds: [] }, false],
    ["staff edits nobody", staff, { userId: "x", role: "staff", branchIds: [A] }, false],
    [
      "before the user has loaded, no one counts as the viewer",
      { ...owner, userId: "" },
      { userId: "x", role: "staff", branchIds: [A] },
      true,
    ],
  ] as const)("%s", (_what, viewer, member, editable) => {
    expect(canEditMember(viewer, member)).toBe(editable);
  });

  it("keeps the branches the viewer cannot see in what is sent", () => {
    const held = heldBackBranches([A, C], [A, B]);
    expect(held).toEqual([C]);
    expect(mergedBranches([B], held)).toEqual([B, C]);
    expect(mergedBranches([], held)).toEqual([C]);
    expect(mergedBranches([A, C], [C])).toEqual([A, C]);
    expect(heldBackBranches([A], [A, B])).toEqual([]);
  });
});

describe("invitations", () => {
  const loadedAt = Date.parse("2026-03-01T09:00:00Z");
  const after = (hours: number) => new Date(loadedAt + hours * 3_600_000).toISOString();
  it.each([
    [20, 1],
    [24, 1],
    [30, 2],
    [168, 7],
  ])("%i hours left count as %i days", (hours, days) => {
    expect(daysLeft(after(hours), loadedAt)).toBe(days);
  });

  it.each([
    [20, { hours: 20 }],
    [30, { hours: 30 }],
    [47.5, { hours: 48 }],
    [0.2, { hours: 1 }],
    [48, { days: 2 }],
    [168, { days: 7 }],
  ])("%d hours left read as %j", (hours, left) => {
    expect(invitationTimeLeft(after(hours), loadedAt)).toEqual(left);
  });

  it("offers only branches that take people", () => {
    const branch = (name: string, closed: boolean, locked: boolean) => ({ name, closed, locked });
    const open = branch("Merkez", false, false);
    expect(
      invitableBranches([
        open,
        branch("Eski depo", true, true),
        branch("Kapalı", true, false),
        branch("Kilitli", false, true),
      ]),
    ).toEqual([open]);
  });

  it("writes the share text exactly", () => {
    expect(invitationShareText("Tekno GSM", "BEKLE234")).toBe(
      'Tekno GSM sizi Tamrel\'e davet ediyor. Uygulamayı açıp "Davet kodum var" deyin ve bu kodu girin: BEKLE234',
    );
  });
});

describe("deletion word", () => {
  it.each([
    ["sil", true],
    [" Sil ", true],
    ["SİL", true],
    ["sİl", true],
    ["SIL", false],
    ["si l", false],
    ["sill", false],
    ["", false],
  ])("%j confirms: %s", (typed, confirms) => {
    expect(isDeletionWord(typed)).toBe(confirms);
  });
});

describe("phone rule shared with the stand-in", () => {
  it.each([
    ["0232 111 22 33", "+902321112233"],
    ["02321112233", "+902321112233"],
    ["+90 532 111 22 33", "+905321112233"],
    ["905321112233", "+905321112233"],
    ["(0532) 111-22-33", "+905321112233"],
    ["5321112233", "+905321112233"],
    ["+49 30 1234567", "+49301234567"],
    ["0132 111 22 33", null],
    ["0532 111 22", null],
    ["+1 23", null],
    ["abc", null],
    ["", null],
  ])("%j is %s on both sides", (typed, e164) => {
    expect(normalizePhone(typed)).toBe(e164);
    expect(standInNormalizePhone(typed)).toBe(e164);
  });
});

describe("request schemas", () => {
  it.each([
    ["shopUpdate", {}, "nothing to update"],
    ["shopUpdate", { pickupDays: 0 }, null],
    ["shopUpdate", { repairWarrantyDays: 731 }, null],
    ["memberUpdate", {}, "nothing to change"],
    ["memberUpdate", { branchIds: [] }, null],
    ["invitationCreate", { role: "owner", branchIds: ["7a1f2e3d-4c5b-4a69-9786-000000000001"] }, null],
  ] as const)("%s refuses %j", (schema, body, message) => {
    const checked = SharedSchemas[schema].safeParse(body);
    expect(checked.success).toBe(false);
    if (message && !checked.success) expect(checked.error.issues.map((issue) => issue.message)).toContain(message);
  });

  it("shapes the bodies the screens and the API agree on", () => {
    const id = "7a1f2e3d-4c5b-4a69-9786-000000000001";
    expect(SharedSchemas.shopUpdate.parse({ modules: ["products", "repairs"] })).toEqual({
      modules: ["repairs", "products"],
    });
    expect(SharedSchemas.branchUpdate.parse({ name: " Merkez ", phone: "0232 111 22 33", address: "  " })).toEqual({
      name: "Merkez",
      phone: "+902321112233",
      address: null,
    });
    expect(SharedSchemas.branchUpdate.parse({ name: "Merkez", phone: "" })).toEqual({ name: "Merkez", phone: null });
    expect(SharedSchemas.branchUpdate.safeParse({ name: "Merkez", phone: "123" }).success).toBe(false);
    expect(SharedSchemas.memberUpdate.parse({ role: "staff" })).toEqual({ role: "staff" });
    expect(SharedSchemas.invitationCreate.parse({ role: "staff", branchIds: [id, id] })).toEqual({
      role: "staff",
      branchIds: [id],
    });
  });
});
