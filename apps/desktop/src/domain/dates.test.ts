// The computer runs far from Istanbul here, so that any use of the machine's
// own zone where the shop's is meant shows up as a wrong day.
process.env.TZ = "America/Los_Angeles";

import { describe, expect, it } from "vitest";
import {
  dateTime,
  instantDate,
  isCalendarDay,
  istanbulDay,
  localDay,
  longDate,
  promisedWindow,
  shortDate,
  weekdayDate,
  weekdayDateTime,
} from "./dates";

describe("the test machine", () => {
  it("is not in Istanbul's zone", () => {
    expect(new Date("2025-01-06T12:00:00Z").getTimezoneOffset()).toBe(480);
  });
});

describe("istanbulDay", () => {
  it.each([
    ["one ms before Istanbul midnight", "2025-01-05T20:59:59.999Z", "2025-01-05"],
    ["at Istanbul midnight", "2025-01-05T21:00:00.000Z", "2025-01-06"],
    ["late evening in Los Angeles is tomorrow in Istanbul", "2025-01-06T07:30:00-08:00", "2025-01-06"],
    ["year boundary", "2024-12-31T21:00:00Z", "2025-01-01"],
  ])("%s", (_, instant, day) => {
    expect(istanbulDay(instant)).toBe(day);
    expect(istanbulDay(new Date(instant))).toBe(day);
  });

  it("gives the empty text for an unreadable instant", () => {
    expect(istanbulDay("not a date")).toBe("");
  });
});

describe("localDay", () => {
  it.each([
    [0, new Date(2025, 0, 6, 23, 59), "2025-01-06"],
    [1, new Date(2024, 11, 31, 10), "2025-01-01"],
    [-1, new Date(2024, 2, 1, 0, 0), "2024-02-29"],
    [-1, new Date(2023, 2, 1, 0, 0), "2023-02-28"],
    [30, new Date(2025, 0, 15), "2025-02-14"],
  ])("offset %d from %s", (offset, base, day) => {
    expect(localDay(offset, base)).toBe(day);
  });

  it("follows the computer's calendar, not Istanbul's", () => {
    // 22:00 on 5 January in Los Angeles is already 6 January in Istanbul.
    const base = new Date("2025-01-06T06:00:00Z");
    expect(localDay(0, base)).toBe("2025-01-05");
    expect(istanbulDay(base)).toBe("2025-01-06");
  });
});

describe("Turkish date forms", () => {
  it.each([
    ["shortDate of a bare day", () => shortDate("2025-01-06"), "6 Oca"],
    ["longDate of a bare day", () => longDate("2025-02-01"), "1 Şub 2025"],
    ["longDate of an instant, Istanbul's day", () => longDate("2025-08-31T21:30:00Z"), "1 Eyl 2025"],
    ["dateTime", () => dateTime("2025-01-06T11:30:00Z"), "6 Oca 14:30"],
    ["dateTime keeps two-digit hours", () => dateTime("2025-01-06T05:05:00Z"), "6 Oca 08:05"],
    ["weekdayDateTime", () => weekdayDateTime("2025-01-06T11:30:00Z"), "6 Oca Pzt 14:30"],
    ["weekdayDate", () => weekdayDate("2025-01-12T08:00:00Z"), "12 Oca Paz"],
    ["instantDate", () => instantDate("2025-01-05T21:30:00Z"), "6 Oca 2025"],
    ["unreadable", () => shortDate("soon"), ""],
  ])("%s", (_, render, text) => {
    expect(render()).toBe(text);
  });

  it.each([
    [
      "timed, with an end",
      ["2025-01-06T11:30:00Z", "2025-01-07T15:00:00Z", false],
      "6 Oca Pzt 14:30 – 7 Oca Sal 18:00",
    ],
    ["all day, with an end", ["2025-01-06T09:00:00Z", "2025-01-08T09:00:00Z", true], "6 Oca Pzt – 8 Oca Çar"],
    ["all day, no end", ["2025-01-06T09:00:00Z", null, true], "6 Oca Pzt"],
    ["timed, no end", ["2025-01-06T09:00:00Z", undefined, false], "6 Oca Pzt 12:00"],
  ] as const)("promisedWindow %s", (_, [start, end, allDay], text) => {
    expect(promisedWindow(start, end, allDay)).toBe(text);
  });
});

describe("isCalendarDay", () => {
  it.each([
    ["2024-02-29", true],
    ["2025-02-29", false],
    ["2025-04-31", false],
    ["2025-12-31", true],
    ["2025-1-05", false],
    ["2025-13-01", false],
    ["2025-01-06T00:00:00Z", false],
  ])("%s → %s", (text, valid) => {
    expect(isCalendarDay(text)).toBe(valid);
  });
});
