import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DeviceChoice } from "../models/deviceChoice";
import {
  checkHandover,
  checkRepairForm,
  createRepairBody,
  emptyRepairForm,
  handoverFromRecord,
  promiseSummary,
  repairFormFields,
  repairFormFromRecord,
  repairSummaryLines,
  updateRepairBody,
  type RepairForm,
} from "./formModel";
import { addDot, hitDot, dotCentre } from "./pattern";
import { instantAt, pressQuickDay, setTimed, setWindow, timeOf, dayOf } from "./promise";
import { repairRecord } from "../../tests/unit/repairAnswer";
import type { Repair } from "../records/repairs/record";

const form = (changes: Partial<RepairForm> = {}): RepairForm => ({ ...emptyRepairForm, ...changes });

const stored: Repair = repairRecord({
  status: "in_repair",
  faults: ["screen_broken", "Garip ses"],
  faultNote: "Düştü",
  accessories: ["charger", "Powerbank"],
  preexistingDamage: "Çizik",
  hasPasscode: true,
  passcodeKind: "pattern",
  promisedAt: "2026-01-08T09:00:00.000Z",
  promisedUntil: "2026-01-09T09:00:00.000Z",
  promisedAllDay: true,
  estimate: 0,
  estimateMax: 150000,
});

const phoneModel = {
  id: "6d0de100-0000-4000-8000-000000000017",
  brand: "Apple",
  name: "iPhone 13",
  category: "phone",
  storageOptions: [128],
  colorOptions: [],
  shopOnly: false,
};
const newPhone = {
  kind: "new",
  model: phoneModel,
  storageGb: 128,
  color: "",
  identifiers: [],
} as unknown as DeviceChoice;
const knownPhone: DeviceChoice = {
  kind: "existing",
  itemId: "11111111-2222-4333-8444-555555555555",
  device: "Apple iPhone 13",
  category: "phone",
  warranty: {
    repairId: "22222222-2222-4333-8444-555555555555",
    ticketNo: 1001,
    faults: ["battery"],
    until: "2026-03-01",
  },
};

describe("checkRepairForm", () => {
  it.each([
    ["no fault at all", "phone", form(), { faults: true }],
    ["a phone fault on a laptop", "laptop", form({ faults: ["screen_broken"] }), { faults: true }],
    ["a custom fault", "laptop", form({ customFaults: ["Fan sesi"] }), {}],
    ["a note alone", "phone", form({ faultNote: " ses yok " }), {}],
    ["a range without its top", "phone", form({ faults: ["battery"], range: true, estimate: "100" }), { range: true }],
    [
      "a range upside down",
      "phone",
      form({ faults: ["battery"], range: true, estimate: "200", estimateMax: "100" }),
      { range: true },
    ],
    ["an unreadable estimate without a range", "phone", form({ faults: ["battery"], estimate: "abc" }), {}],
    [
      "a window that ends before it starts",
      "phone",
      form({
        faults: ["battery"],
        deliveryRange: true,
        promisedAt: "2026-01-09T09:00:00Z",
        promisedUntil: "2026-01-08T09:00:00Z",
      }),
      { delivery: true },
    ],
    [
      "a window without its end",
      "phone",
      form({ faults: ["battery"], deliveryRange: true, promisedAt: "2026-01-09T09:00:00Z" }),
      { delivery: true },
    ],
    ["a kind without a value", "phone", form({ faults: ["battery"], passcode: { kind: "pin", value: "" } }), {}],
    [
      "a PIN of three digits",
      "phone",
      form({ faults: ["battery"], passcode: { kind: "pin", value: "123" } }),
      { lock: true },
    ],
    [
      "a pattern of three dots",
      "phone",
      form({ faults: ["battery"], passcode: { kind: "pattern", value: "1-2-3" } }),
      { lock: true },
    ],
    [
      "a pattern of four dots",
      "phone",
      form({ faults: ["battery"], passcode: { kind: "pattern", value: "1-2-3-6" } }),
      {},
    ],
    [
      "a pattern on a laptop, which takes none",
      "laptop",
      form({ faults: ["screen"], passcode: { kind: "pattern", value: "1-2" } }),
      {},
    ],
  ] as const)("%s", (_name, category, value, failed) => {
    expect(checkRepairForm(category, value)).toEqual({
      faults: false,
      range: false,
      delivery: false,
      lock: false,
      ...failed,
    });
  });
});

describe("repairFormFields and createRepairBody", () => {
  it("sends only the category's faults and leaves out what is empty", () => {
    const fields = repairFormFields(
      "laptop",
      form({
        faults: ["screen_broken", "keyboard"],
        faultNote: "  ",
        damage: " ezik ",
        estimate: "abc",
        passcode: { kind: "pin", value: "" },
      }),
    );
    expect(fields).toEqual({
      faults: ["keyboard"],
      customFaults: [],
      accessories: [],
      customAccessories: [],
      promisedAllDay: true,
      preexistingDamage: "ezik",
    });
  });

  it("sends the window's end and the range's top only while they are on", () => {
    const base = form({
      faults: ["battery"],
      promisedAt: "2026-01-08T09:00:00.000Z",
      promisedUntil: "2026-01-09T09:00:00.000Z",
      estimate: "1.250,5",
      estimateMax: "2000",
    });
    expect(repairFormFields("phone", base)).toMatchObject({ promisedAt: base.promisedAt, estimate: 125050 });
    expect(repairFormFields("phone", base)).not.toHaveProperty("promisedUntil");
    expect(repairFormFields("phone", base)).not.toHaveProperty("estimateMax");
    expect(repairFormFields("phone", { ...base, deliveryRange: true, range: true })).toMatchObject({
      promisedUntil: base.promisedUntil,
      estimateMax: 200000,
    });
  });

  it.each([
    [
      "a new device without a model",
      { kind: "new", model: null, color: "", identifiers: [] } as DeviceChoice,
      false,
      null,
    ],
    ["a known device under warranty, covered", knownPhone, true, "22222222-2222-4333-8444-555555555555"],
    ["a known device under warranty, not covered", knownPhone, false, undefined],
    ["a new device said to be covered", newPhone, true, undefined],
  ] as const)("%s", (_name, choice, covered, warrantyOfRepairId) => {
    const body = createRepairBody("b-1", "c-1", choice, form({ faults: ["battery"] }), covered);
    if (warrantyOfRepairId === null) return expect(body).toBeNull();
    expect(body?.warrantyOfRepairId).toBe(warrantyOfRepairId);
    expect(body).toMatchObject({ branchId: "b-1", contactId: "c-1", faults: ["battery"] });
  });
});

describe("editing a stored repair", () => {
  const start = repairFormFromRecord(stored);
  const edit = (changes: Partial<RepairForm>, extra: { contactId?: string; choice?: DeviceChoice | null } = {}) =>
    updateRepairBody(stored, {
      form: { ...start, ...changes },
      contactId: extra.contactId ?? stored.contact.id,
      choice: extra.choice ?? null,
      handover: handoverFromRecord(stored),
    });

  it("starts from the record: custom entries apart, the lock's kind without its value, a stored 0 as 0", () => {
    expect(start).toEqual({
      faults: ["screen_broken"],
      customFaults: ["Garip ses"],
      faultNote: "Düştü",
      accessories: ["charger"],
      customAccessories: ["Powerbank"],
      damage: "Çizik",
      passcode: { kind: "pattern", value: "" },
      promisedAt: stored.promisedAt,
      promisedUntil: stored.promisedUntil,
      deliveryRange: true,
      promisedAllDay: true,
      estimate: "0",
      estimateMax: "1500",
      range: true,
    });
  });

  it("saved untouched, keeps the lock and changes nothing else", () => {
    const body = edit({});
    expect(body).not.toHaveProperty("passcode");
    expect(body).not.toHaveProperty("contactId");
    expect(body).not.toHaveProperty("item");
    expect(body).toMatchObject({
      faults: ["screen_broken"],
      customFaults: ["Garip ses"],
      estimate: 0,
      estimateMax: 150000,
    });
  });

  it.each([
    ["'Yok' removes the lock", { passcode: null }, { passcode: null }],
    [
      "a new pattern replaces it",
      { passcode: { kind: "pattern", value: "1-5-9-8" } },
      { passcode: { kind: "pattern", value: "1-5-9-8" } },
    ],
    ["an emptied note clears it", { faultNote: " " }, { faultNote: null }],
    ["emptied damage clears it", { damage: "" }, { preexistingDamage: null }],
    [
      "a removed promise clears start and end",
      { promisedAt: null, promisedUntil: null, deliveryRange: false },
      { promisedAt: null, promisedUntil: null },
    ],
    ["a window switched off clears the end", { deliveryRange: false }, { promisedUntil: null }],
    ["an emptied estimate clears both ends", { estimate: "", range: false }, { estimate: null, estimateMax: null }],
    ["a range switched off clears the top", { range: false }, { estimateMax: null }],
  ] as const)("%s", (_name, changes, expected) => {
    expect(edit(changes)).toMatchObject(expected);
  });

  it("leaves out an estimate that does not parse instead of clearing it", () => {
    expect(edit({ estimate: "on lira", range: false })).not.toHaveProperty("estimate");
  });

  it("sends a new customer and a new device only when they changed", () => {
    const body = edit({}, { contactId: "99999999-2222-4333-8444-555555555555", choice: newPhone });
    expect(body).toMatchObject({
      contactId: "99999999-2222-4333-8444-555555555555",
      item: { modelId: phoneModel.id, category: "phone" },
    });
    expect(edit({}, { choice: { kind: "new", model: null, color: "", identifiers: [] } })).toBeNull();
  });

  it.each([
    [
      "delivered",
      { finalText: "", warrantyText: "90" },
      { finalPrice: 0, warrantyDays: 90 },
      { finalPrice: false, warranty: false },
    ],
    [
      "delivered",
      { finalText: "1.500", warrantyText: "731" },
      { finalPrice: 150000 },
      { finalPrice: false, warranty: true },
    ],
    ["delivered", { finalText: "on", warrantyText: "" }, {}, { finalPrice: true, warranty: true }],
    [
      "returned_unrepaired",
      { finalText: "200", warrantyText: "30" },
      { finalPrice: 20000 },
      { finalPrice: false, warranty: false },
    ],
  ] as const)("a closed repair (%s) hands over %o", (status, handover, expected, check) => {
    const closed = { ...stored, status, deliveredAt: "2026-01-10T10:00:00.000Z" } as Repair;
    const body = updateRepairBody(closed, { form: start, contactId: stored.contact.id, choice: null, handover });
    expect(checkHandover(closed, handover)).toEqual(check);
    if (status === "returned_unrepaired") expect(body).not.toHaveProperty("warrantyDays");
    expect(body).toMatchObject(expected);
  });
});

describe("summary lines", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 0, 5, 9, 0));
  });
  afterEach(() => vi.useRealTimers());

  it("reads customer, device, faults, promise and price", () => {
    const lines = repairSummaryLines(
      "İsmail Yılmaz",
      "Apple iPhone 13",
      "phone",
      form({
        faults: ["screen_broken", "battery", "keyboard"],
        customFaults: ["Garip ses"],
        promisedAt: instantAt("2026-01-06", "18:00"),
        promisedAllDay: false,
        estimate: "1000",
        estimateMax: "1500",
        range: true,
      }),
    );
    expect(lines.map((line) => [line.id, line.value, line.state])).toEqual([
      ["step-customer", "İsmail Yılmaz", "done"],
      ["step-device", "Apple iPhone 13", "done"],
      ["step-faults", "3 arıza", "done"],
      ["step-terms", "Sal 6 Oca 18:00", "done"],
      ["step-terms#price", "₺1.000 – ₺1.500", "done"],
    ]);
  });

  it("marks what is still to do, and what may be skipped", () => {
    const lines = repairSummaryLines(null, "", null, form({ customFaults: ["a", "b"] }));
    expect(lines.map((line) => [line.value, line.state])).toEqual([
      ["", "todo"],
      ["", "todo"],
      ["a, b", "todo"],
      ["", "skip"],
      ["", "skip"],
    ]);
  });

  it("writes a window with the end's day", () => {
    expect(
      promiseSummary({
        promisedAt: instantAt("2026-01-06", "12:00"),
        promisedUntil: instantAt("2026-01-08", "12:00"),
        promisedAllDay: true,
        deliveryRange: true,
      }),
    ).toBe("Sal 6 Oca – Per 8 Oca");
  });
});

describe("promised time", () => {
  const none = { promisedAt: null, promisedUntil: null, promisedAllDay: true, deliveryRange: false };

  it("a quick day pressed twice removes the promise; the time follows 'Saat belirt'", () => {
    const tomorrow = pressQuickDay(none, "2026-01-06");
    expect([dayOf(tomorrow.promisedAt!), timeOf(tomorrow.promisedAt!)]).toEqual(["2026-01-06", "12:00"]);
    const timed = setTimed(tomorrow, true);
    expect([timed.promisedAllDay, timeOf(timed.promisedAt!)]).toEqual([false, "18:00"]);
    expect(timeOf(setTimed(timed, false).promisedAt!)).toBe("12:00");
    expect(pressQuickDay(tomorrow, "2026-01-06").promisedAt).toBeNull();
    // Another day keeps the promise's own time.
    const moved = pressQuickDay({ ...timed, promisedAt: instantAt("2026-01-06", "10:00") }, "2026-01-08");
    expect([dayOf(moved.promisedAt!), timeOf(moved.promisedAt!)]).toEqual(["2026-01-08", "10:00"]);
  });

  it("switching the window off removes its end; on keeps it", () => {
    const window = {
      ...none,
      deliveryRange: true,
      promisedAt: instantAt("2026-01-06", "12:00"),
      promisedUntil: instantAt("2026-01-08", "12:00"),
    };
    expect(setWindow(window, false)).toMatchObject({
      deliveryRange: false,
      promisedUntil: null,
      promisedAt: window.promisedAt,
    });
    expect(setWindow(setWindow(window, false), true)).toMatchObject({ deliveryRange: true, promisedUntil: null });
  });
});

describe("pattern pad", () => {
  it.each([
    [40, 40, 1],
    [40 + 30.3, 40, 1],
    [40 + 30.4, 40, null],
    [120, 120, 5],
    [200, 200, 9],
    [79.9, 79.9, null],
    [-1, 40, null],
    [240, 40, null],
  ])("(%d, %d) touches %s", (x, y, dot) => {
    expect(hitDot(x, y)).toBe(dot);
  });

  const stroke = (...dots: number[]) => dots.reduce<number[]>((pattern, dot) => addDot(pattern, dot), []);
  it.each([
    [
      [1, 3],
      [1, 2, 3],
    ],
    [
      [1, 9],
      [1, 5, 9],
    ],
    [
      [1, 6],
      [1, 6],
    ],
    [
      [7, 1],
      [7, 4, 1],
    ],
    [
      [2, 8],
      [2, 5, 8],
    ],
    [
      [5, 1, 9],
      [5, 1, 9],
    ],
    [
      [1, 2, 1, 3],
      [1, 2, 3],
    ],
  ])("a stroke through %j gives %j", (dots, pattern) => {
    expect(stroke(...dots)).toEqual(pattern);
  });

  it("lays the dots out row by row", () => {
    expect([dotCentre(1), dotCentre(6), dotCentre(8)]).toEqual([
      { x: 40, y: 40 },
      { x: 200, y: 120 },
      { x: 120, y: 200 },
    ]);
  });
});
