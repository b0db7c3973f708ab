import { describe, expect, it } from "vitest";
import { amountToInput, formatMoney, optionalDifference, parseMoney, signedMoney } from "./money";

describe("parseMoney", () => {
  it.each([
    ["12", 1200],
    [" 7 ", 700],
    ["0", 0],
    ["0,5", 50],
    ["12,5", 1250],
    ["12.5", 1250],
    ["0.29", 29],
    ["12,05", 1205],
    ["1.250", 125000],
    ["1.250,75", 125075],
    ["1.2.3", 12300],
    ["1.234.567,89", 123456789],
    ["100000000", 10000000000],
  ])("reads %j as %d kuruş", (text, kurus) => {
    expect(parseMoney(text)).toBe(kurus);
  });

  it.each(["", "   ", "-5", "1 000", "12,345", "1,234.56", "12,3,4", "abc", "12,", ",5", "₺12", "1e3", "12.345.6,7,8"])(
    "refuses %j",
    (text) => {
      expect(parseMoney(text)).toBeNull();
    },
  );

  it("refuses amounts too large to hold exactly", () => {
    expect(parseMoney("9".repeat(30))).toBeNull();
  });
});

describe("formatMoney", () => {
  it.each([
    [0, "₺0"],
    [5, "₺0,05"],
    [100, "₺1"],
    [150, "₺1,50"],
    [100000, "₺1.000"],
    [123456, "₺1.234,56"],
    [1234567, "₺12.345,67"],
    [-150, "₺-1,50"],
    [-100000, "₺-1.000"],
    [10000000000, "₺100.000.000"],
  ])("writes %d as %s", (kurus, text) => {
    expect(formatMoney(kurus)).toBe(text);
  });
});

describe("amountToInput", () => {
  it.each([
    [1250, "12,5"],
    [1200, "12"],
    [5, "0,05"],
    [1205, "12,05"],
    [123456789, "1234567,89"],
    [0, ""],
    [null, ""],
    [undefined, ""],
  ])("prefills %s as %j", (kurus, text) => {
    expect(amountToInput(kurus)).toBe(text);
  });

  it("reads back through parseMoney for amounts up to 10^10", () => {
    const samples = [1, 9, 10, 99, 101, 999, 1000, 123456, 9999999, 10 ** 10];
    for (let n = 0; n < 2000; n += 1) samples.push(Math.floor(Math.random() * 10 ** 10) + 1);
    for (const amount of samples) expect(parseMoney(amountToInput(amount))).toBe(amount);
  });
});

describe("optionalDifference", () => {
  it("subtracts only when both are present", () => {
    expect(optionalDifference(300, 1000)).toBe(700);
    expect(optionalDifference(0, 0)).toBe(0);
    expect(optionalDifference(null, 1000)).toBeNull();
    expect(optionalDifference(300, undefined)).toBeNull();
  });
});

describe("signedMoney", () => {
  it.each([
    [25_000, "+₺250"],
    [-25_000, "\u2212₺250"],
    [0, "₺0"],
    [-0, "₺0"],
    [0.4, "₺0"],
    [-0.4, "₺0"],
  ])("writes %d kuruş as %s", (amount, text) => {
    expect(signedMoney(amount)).toBe(text);
  });
});
