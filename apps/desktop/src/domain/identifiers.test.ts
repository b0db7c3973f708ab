import { describe, expect, it } from "vitest";
import {
  digitsOnly,
  extractImei,
  isValidImei,
  isValidNationalId,
  isValidPattern,
  normalizeSerial,
  titleCaseName,
} from "./identifiers";

const IMEI_A = "490154203237518";
const IMEI_B = "356938035643809";

describe("isValidImei", () => {
  it.each([IMEI_A, IMEI_B, "000000000000000"])("accepts %s", (imei) => {
    expect(isValidImei(imei)).toBe(true);
  });
  it.each([
    ["a wrong check digit", "490154203237519"],
    ["14 digits", "49015420323751"],
    ["16 digits", "4901542032375180"],
    ["blanks", "49015420 3237518"],
    ["letters", "49015420323751A"],
    ["empty", ""],
  ])("refuses %s", (_, text) => {
    expect(isValidImei(text)).toBe(false);
  });
});

describe("extractImei", () => {
  it.each([
    ["two IMEIs split by a slash, in order", `${IMEI_B}/${IMEI_A}`, [IMEI_B, IMEI_A]],
    ["scanner text around one IMEI", `IMEI: ${IMEI_A}\n`, [IMEI_A]],
    ["a 16-digit run beginning with an IMEI", `${IMEI_A}7`, []],
    ["the same IMEI twice", `${IMEI_A} ${IMEI_A}`, [IMEI_A]],
    ["invalid runs skipped", `123 ${IMEI_A.slice(0, 14)}9 ${IMEI_B}`, [IMEI_B]],
    ["nothing", "", []],
  ])("%s", (_, text, expected) => {
    expect(extractImei(text)).toEqual(expected);
  });
});

describe("isValidNationalId", () => {
  const VALID = "12345678950";
  it("accepts a valid number", () => {
    expect(isValidNationalId(VALID)).toBe(true);
    expect(isValidNationalId("10000000146")).toBe(true);
  });
  it("fails when any single digit changes", () => {
    for (let position = 0; position < 11; position += 1) {
      for (let digit = 0; digit <= 9; digit += 1) {
        const changed = VALID.slice(0, position) + digit + VALID.slice(position + 1);
        if (changed !== VALID) expect(isValidNationalId(changed), changed).toBe(false);
      }
    }
  });
  it.each([
    ["a leading 0", "02345678950"],
    ["10 digits", "1234567895"],
    ["12 digits", "123456789500"],
    ["a blank inside", "12345 678950"],
    ["empty", ""],
  ])("refuses %s", (_, text) => {
    expect(isValidNationalId(text)).toBe(false);
  });
});

describe("isValidPattern", () => {
  it.each([
    ["1-2-3-6", true],
    ["1-5-9-8-7", true],
    ["9-8-7-6-5-4-3-2-1", true],
    ["1-2-3", false],
    ["1-2-2-3", false],
    ["1-2-3-0", false],
    ["1-2-3-10", false],
    ["1--2-3-4", false],
    ["1234", false],
    ["", false],
  ])("%j → %s", (text, valid) => {
    expect(isValidPattern(text)).toBe(valid);
  });
});

describe("text helpers", () => {
  it.each([
    ["ali veli", "Ali Veli"],
    ["ismail ılgaz", "İsmail Ilgaz"],
    ["  şule  çelik ", "  Şule  Çelik "],
    ["mcDonald o'neil", "McDonald O'neil"],
    ["ALİ", "ALİ"],
    ["", ""],
  ])("titleCaseName(%j) → %j", (text, expected) => {
    expect(titleCaseName(text)).toBe(expected);
  });

  it("digitsOnly and normalizeSerial", () => {
    expect(digitsOnly("+90 (532) 111-22-33")).toBe("905321112233");
    expect(normalizeSerial(" f2l x9 k\t1 ")).toBe("F2LX9K1");
  });
});
