import { describe, expect, it } from "vitest";
import { clampWidth, parseWidth, parseZoom, stepZoom, zoomLabel } from "./frameSettings";

describe("zoom setting", () => {
  it.each([
    ["1.2", 1280, 1.2],
    ["1.35", 1280, 1.35],
    ["1.25", 1280, 1],
    ["1.25", 1920, 1.1],
    [null, 1920, 1.1],
    [null, 1799, 1],
    ["", 1280, 1],
    ["abc", 1280, 1],
  ] as const)("stored %j on a %i px screen reads %s", (stored, screen, expected) => {
    expect(parseZoom(stored, screen)).toBe(expected);
  });

  it.each([
    [1.5, 1, 1.5],
    [1.35, 1, 1.5],
    [0.9, -1, 0.9],
    [1, -1, 0.9],
    [1.1, 1, 1.2],
  ] as const)("%s stepped %i is %s", (from, direction, to) => {
    expect(stepZoom(from, direction)).toBe(to);
  });

  it("labels steps as percentages", () => {
    expect([1.1, 1.35, 0.9].map(zoomLabel)).toEqual(["%110", "%135", "%90"]);
  });
});

describe("sidebar width", () => {
  it.each([
    ["150", 200],
    ["0", 248],
    ["abc", 248],
    [null, 248],
    ["401", 400],
    ["300.6", 301],
  ] as const)("stored %j reads %i", (stored, expected) => {
    expect(parseWidth(stored)).toBe(expected);
  });

  it("rounds and clamps a dragged width", () => {
    expect([199.4, 250.5, 999, -5].map(clampWidth)).toEqual([200, 251, 400, 200]);
  });
});
