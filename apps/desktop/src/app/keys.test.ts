// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { historyKey } from "./HistoryButtons";
import { zoomKey } from "./zoom";

const press = (key: string, mods: Partial<Record<"metaKey" | "ctrlKey" | "altKey", boolean>> = {}) => ({
  key,
  metaKey: false,
  ctrlKey: false,
  altKey: false,
  ...mods,
});

describe("history keys", () => {
  it.each([
    [true, press("[", { metaKey: true }), -1],
    [true, press("]", { metaKey: true }), 1],
    [true, press("[", { metaKey: true, altKey: true }), null],
    [true, press("ArrowLeft", { altKey: true }), null],
    [false, press("ArrowLeft", { altKey: true }), -1],
    [false, press("ArrowRight", { altKey: true }), 1],
    [false, press("ArrowLeft", { altKey: true, ctrlKey: true }), null],
    [false, press("[", { metaKey: true }), null],
  ] as const)("on a Mac: %s, %j goes %s", (mac, event, expected) => {
    expect(historyKey(event, mac)).toBe(expected);
  });
});

describe("zoom keys", () => {
  it.each([
    [press("+", { ctrlKey: true }), 1.5, 1.5],
    [press("=", { metaKey: true }), 1, 1.1],
    [press("-", { ctrlKey: true, altKey: true }), 1.1, 1],
    [press("-", { ctrlKey: true }), 0.9, 0.9],
    [press("+"), 1, null],
    [press("9", { ctrlKey: true }), 1, null],
  ] as const)("%j at %s gives %s", (event, current, expected) => {
    expect(zoomKey(event, current)).toBe(expected);
  });

  it("resets to this screen's default", () => {
    const wide = Object.getOwnPropertyDescriptor(window.screen, "width");
    Object.defineProperty(window.screen, "width", { configurable: true, value: 1920 });
    try {
      expect(zoomKey(press("0", { ctrlKey: true }), 1.5)).toBe(1.1);
    } finally {
      if (wide) Object.defineProperty(window.screen, "width", wide);
      else delete (window.screen as { width?: number }).width;
    }
  });
});
