import { describe, expect, it } from "vitest";
import type { DeviceModel } from "./api";
import {
  deviceChoiceCategory,
  deviceChoiceLabel,
  emptyDeviceChoice,
  identifierMessage,
  identifierReadings,
  readIdentifier,
  storageLabel,
  toItemInput,
  type DeviceChoice,
} from "./deviceChoice";

const VALID = "490154203237518";
const OTHER_VALID = "356938035643809";
const BAD_CHECK = "490154203237519";

const model: DeviceModel = {
  id: "6d0de100-0000-4000-8000-000000000001",
  brand: "Apple",
  name: "iPhone 13",
  category: "phone",
  shopOnly: false,
  storageOptions: [128, 256],
  colorOptions: ["Mavi"],
  usageCount: 0,
};
const existing: DeviceChoice = {
  kind: "existing",
  itemId: "17e50000-0000-4000-8000-000000000005",
  device: "Samsung Galaxy S22 Ultra · 256 GB",
  category: "phone",
  warranty: null,
};

describe("labels", () => {
  it.each([
    [1, "1 GB"],
    [512, "512 GB"],
    [1023, "1023 GB"],
    [1024, "1 TB"],
    [2048, "2 TB"],
    [1536, "1,5 TB"],
  ])("storage %i reads %s", (gb, label) => expect(storageLabel(gb)).toBe(label));

  it.each<[string, DeviceChoice, string, string | null]>([
    ["existing", existing, existing.kind === "existing" ? existing.device : "", "phone"],
    [
      "model with storage and colour",
      { kind: "new", model, storageGb: 1024, color: "  Mavi ", identifiers: [] },
      "Apple iPhone 13 · 1024 GB · Mavi",
      "phone",
    ],
    ["model only", { kind: "new", model, color: "", identifiers: [] }, "Apple iPhone 13", "phone"],
    ["nothing", emptyDeviceChoice, "", null],
  ])("%s", (_, choice, label, category) => {
    expect(deviceChoiceLabel(choice)).toBe(label);
    expect(deviceChoiceCategory(choice)).toBe(category);
  });
});

describe("toItemInput", () => {
  it.each<[string, DeviceChoice, unknown]>([
    ["existing device", existing, { itemId: existing.kind === "existing" ? existing.itemId : "" }],
    ["no model", emptyDeviceChoice, null],
    [
      "model, storage, trimmed colour, identifiers",
      { kind: "new", model, storageGb: 256, color: " Gece mavisi ", identifiers: [{ kind: "imei", value: VALID }] },
      {
        modelId: model.id,
        category: "phone",
        attributes: { storageGb: 256, color: "Gece mavisi" },
        identifiers: [{ kind: "imei", value: VALID }],
      },
    ],
    [
      "blank colour and no storage left out",
      { kind: "new", model, color: "   ", identifiers: [] },
      { modelId: model.id, category: "phone", attributes: {}, identifiers: [] },
    ],
  ])("%s", (_, choice, input) => expect(toItemInput(choice)).toEqual(input));
});

describe("identifier readings", () => {
  it.each<[string, "imei" | "serial", string, unknown]>([
    ["valid IMEI with blanks", "imei", ` ${VALID.slice(0, 5)} ${VALID.slice(5)} `, { kind: "imei", value: VALID }],
    ["bad check digit", "imei", BAD_CHECK, null],
    ["14 digits", "imei", VALID.slice(0, 14), null],
    ["16 digits", "imei", VALID + "0", null],
    ["serial with a blank", "serial", "ab c123", { kind: "serial", value: "ABC123" }],
    ["2-character serial", "serial", "ab", null],
    ["40-character serial", "serial", "A".repeat(40), { kind: "serial", value: "A".repeat(40) }],
    ["41-character serial", "serial", "A".repeat(41), null],
    ["blank", "serial", "   ", null],
  ])("%s", (_, kind, text, reading) => expect(readIdentifier(kind, text)).toEqual(reading));

  it("keeps the first of a repeat, in the fields' order", () => {
    const imei = { kind: "imei" as const, value: VALID };
    const serial = { kind: "serial" as const, value: "ABC123" };
    expect(identifierReadings([imei, { ...imei }, serial])).toEqual([imei, serial]);
    expect(identifierReadings([null, { kind: "imei", value: OTHER_VALID }, null])).toEqual([
      { kind: "imei", value: OTHER_VALID },
    ]);
  });

  it.each<[string, "imei" | "serial", string, boolean, string | undefined, string | null]>([
    ["IMEI repeated in IMEI 2", "imei", VALID, false, VALID, "İki IMEI aynı olamaz."],
    [
      "bad check digit while typing",
      "imei",
      BAD_CHECK,
      false,
      undefined,
      "Geçerli bir IMEI değil (15 hane, kontrol hanesi tutmuyor).",
    ],
    [
      "16 digits while typing",
      "imei",
      VALID + "1",
      false,
      undefined,
      "Geçerli bir IMEI değil (15 hane, kontrol hanesi tutmuyor).",
    ],
    ["14 digits while typing", "imei", VALID.slice(0, 14), false, undefined, null],
    [
      "14 digits once left",
      "imei",
      VALID.slice(0, 14),
      true,
      undefined,
      "Geçerli bir IMEI değil (15 hane, kontrol hanesi tutmuyor).",
    ],
    ["valid IMEI once left", "imei", VALID, true, OTHER_VALID, null],
    ["41 characters while typing", "serial", "A".repeat(41), false, undefined, "Seri no 3–40 karakter olmalı."],
    ["2 characters while typing", "serial", "ab", false, undefined, null],
    ["2 characters once left", "serial", "ab", true, undefined, "Seri no 3–40 karakter olmalı."],
    ["blank once left", "serial", "  ", true, undefined, null],
  ])("message: %s", (_, kind, text, left, other, message) =>
    expect(identifierMessage(kind, text, left, other)).toBe(message),
  );
});
