import { describe, expect, it } from "vitest";
import { imeiGroups, registryLabelValue, registryModelLine } from "./registryText";

describe("imeiGroups", () => {
  it.each([
    ["356938035643809", "3569 3803 5643 809"],
    ["1234", "1234"],
    ["12345", "1234 5"],
    ["", ""],
  ])("%s → %j", (imei, shown) => expect(imeiGroups(imei)).toBe(shown));
});

describe("registryLabelValue", () => {
  it.each([
    ["Marka: Acme, Pazar Adı: Nova 5", "Marka", "Acme"],
    ["Marka: Acme, Pazar Adı: Nova 5", "Pazar Adı", "Nova 5"],
    ["Marka:Acme Model Bilgileri: X100", "Marka", null],
    ["Marka: – ", "Marka", null],
    ["marka: Acme", "Marka", null],
    ["Model Bilgileri: X100", "Marka", null],
  ])("%j, %j → %j", (text, label, value) => expect(registryLabelValue(text, label)).toBe(value));
});

describe("registryModelLine", () => {
  it.each([
    ["Marka: Acme, Pazar Adı: Nova 5, Model Bilgileri: X100", "Acme · Nova 5"],
    ["Marka: Acme, Pazar Adi: Acme Nova 5, Model Bilgileri: X100", "Acme Nova 5"],
    ["Model Bilgileri: X100", "X100"],
    ["Marka: Acme, Model Bilgileri: X100", "Acme · X100"],
    ["Acme Nova 5", "Acme Nova 5"],
    ["Marka: -", null],
    ["Renk: Siyah", null],
    [" — ", null],
    [null, null],
  ])("%j → %j", (model, line) => expect(registryModelLine(model)).toBe(line));
});
