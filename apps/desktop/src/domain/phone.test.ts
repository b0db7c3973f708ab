import { describe, expect, it } from "vitest";
import { formatPhone, normalizePhone } from "./phone";

describe("normalizePhone", () => {
  it.each([
    ["0532 111 22 33", "+905321112233"],
    ["532 111 22 33", "+905321112233"],
    ["+90 532 111 22 33", "+905321112233"],
    ["90 532 111 22 33", "+905321112233"],
    ["(0532) 111-22-33", "+905321112233"],
    ["+90 212 000 00 00", "+902120000000"],
    ["0 (312) 444 55 66", "+903124445566"],
    ["+44 20 7946 0958", "+442079460958"],
    ["+12345678", "+12345678"],
    ["+123456789012345", "+123456789012345"],
  ])("reads %j as %s", (text, e164) => {
    expect(normalizePhone(text)).toBe(e164);
  });

  it.each([
    "",
    "   ",
    "abc",
    "123",
    "+1234567",
    "+1234567890123456",
    "0090 532 111 22 33",
    "0632 111 22 33",
    "0132 111 22 33",
    "0932 111 22 33",
    "532 111 22 3",
  ])("refuses %j", (text) => {
    expect(normalizePhone(text)).toBeNull();
  });
});

describe("formatPhone", () => {
  it("writes a Turkish number in national form", () => {
    expect(formatPhone("+905321112233")).toBe("0532 111 22 33");
  });
  it.each(["+442079460958", "+9053211122", "0532 111 22 33", ""])("keeps %j unchanged", (text) => {
    expect(formatPhone(text)).toBe(text);
  });
});
