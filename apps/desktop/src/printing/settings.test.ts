// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { targetChoice, targetOfChoice, NETWORK_CHOICE } from "./PrintSettingsDialog";
import { clampRollSize, typedRollSize } from "./RollSizeField";
import {
  defaultPrintSettings,
  getPrintSettings,
  isValidTarget,
  loadPrintSettings,
  PRINT_SETTINGS_KEY,
  readPrintSettings,
  savePrintSettings,
  type PrintTarget,
} from "./settings";
import { buildZplLabel, defaultLabelSetup } from "./zpl";

const defaults = { labelMode: "zpl", target: null, setup: defaultLabelSetup, serveQueue: false };

describe("reading the stored print settings", () => {
  it.each([
    ["nothing", null, defaults],
    ["an empty text", "", defaults],
    ["invalid JSON", "{labelMode:", defaults],
    ["a list", "[1,2]", defaults],
    ["a number", "42", defaults],
    ["null", "null", defaults],
    ["only the mode", `{"labelMode":"dialog"}`, { ...defaults, labelMode: "dialog" }],
    ["only the roll width", `{"setup":{"widthMm":50}}`, { ...defaults, setup: { ...defaultLabelSetup, widthMm: 50 } }],
    [
      "a whole record",
      `{"labelMode":"zpl","target":{"kind":"network","host":"10.0.0.9"},"setup":{"dpi":300,"widthMm":100,"heightMm":50,"media":"ribbon","darkness":-10},"serveQueue":true,"queueBranchId":"b1"}`,
      {
        labelMode: "zpl",
        target: { kind: "network", host: "10.0.0.9" },
        setup: { dpi: 300, widthMm: 100, heightMm: 50, media: "ribbon", darkness: -10 },
        serveQueue: true,
        queueBranchId: "b1",
      },
    ],
    [
      "values outside the dialog's choices, kept as stored",
      `{"labelMode":"laser","setup":{"dpi":600,"widthMm":300,"darkness":45,"media":"wax"}}`,
      {
        ...defaults,
        labelMode: "laser",
        setup: { ...defaultLabelSetup, dpi: 600, widthMm: 300, darkness: 45, media: "wax" },
      },
    ],
  ])("%s", (_, stored, expected) => {
    expect(readPrintSettings(stored)).toEqual(expected);
  });

  it.each([
    ["labelMode", { labelMode: 3 }, { labelMode: "zpl" }],
    ["target not an object", { target: "Zebra" }, { target: null }],
    ["target of an unknown kind", { target: { kind: "usb", name: "Zebra" } }, { target: null }],
    ["target host not text", { target: { kind: "network", host: 42 } }, { target: null }],
    ["target name missing", { target: { kind: "system" } }, { target: null }],
    ["setup not an object", { setup: "58x40" }, { setup: defaultLabelSetup }],
    ["serveQueue", { serveQueue: "yes" }, { serveQueue: false }],
  ])("a wrong-typed %s falls back alone", (_, wrong, fallback) => {
    const good = {
      labelMode: "dialog",
      target: { kind: "system", name: "Zebra" },
      setup: { dpi: 300 },
      serveQueue: true,
    };
    const read = readPrintSettings(JSON.stringify({ ...good, ...wrong }));
    const expected = {
      labelMode: "dialog",
      target: { kind: "system", name: "Zebra" },
      setup: { ...defaultLabelSetup, dpi: 300 },
      serveQueue: true,
      ...fallback,
    };
    expect(read).toEqual(expected);
  });

  it.each([
    ["dpi", "203"],
    ["widthMm", "wide"],
    ["heightMm", null],
    ["darkness", "dark"],
    ["media", 7],
  ] as const)("a wrong-typed setup.%s falls back alone and never writes NaN", (field, wrong) => {
    const stored = { setup: { dpi: 300, widthMm: 50, heightMm: 30, media: "ribbon", darkness: 5, [field]: wrong } };
    const read = readPrintSettings(JSON.stringify(stored));
    expect(read.setup).toEqual({
      dpi: 300,
      widthMm: 50,
      heightMm: 30,
      media: "ribbon",
      darkness: 5,
      [field]: defaultLabelSetup[field],
    });
    expect(
      buildZplLabel(
        { repairId: "x", ticketNo: 1, createdAt: "", customer: "", device: "", faults: [], shopName: "" },
        read.setup,
      ),
    ).not.toContain("NaN");
  });

  it("drops a queue branch that is not text", () => {
    expect(readPrintSettings(`{"queueBranchId":5}`)).not.toHaveProperty("queueBranchId");
  });
});

describe("the settings store", () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => {
    localStorage.clear();
    loadPrintSettings();
  });

  it("saves the whole record as JSON and reads it back after a reload", () => {
    loadPrintSettings();
    savePrintSettings({ ...getPrintSettings(), labelMode: "dialog" });
    expect(JSON.parse(localStorage.getItem(PRINT_SETTINGS_KEY)!)).toEqual({
      ...defaultPrintSettings,
      labelMode: "dialog",
    });
    expect(loadPrintSettings().labelMode).toBe("dialog");
  });
});

describe("printer targets", () => {
  it.each([
    [null, false],
    [{ kind: "system", name: "Zebra" }, true],
    [{ kind: "system", name: "" }, false],
    [{ kind: "system", name: " " }, true],
    [{ kind: "network", host: "192.168.1.50" }, true],
    [{ kind: "network", host: "   " }, false],
    [{ kind: "network", host: "" }, false],
  ] as [PrintTarget | null, boolean][])("%j usable: %s", (target, usable) => {
    expect(isValidTarget(target)).toBe(usable);
  });

  it.each([
    [null, ""],
    [{ kind: "system", name: "Zebra" }, "Zebra"],
    [{ kind: "network", host: "10.0.0.9" }, NETWORK_CHOICE],
  ] as [PrintTarget | null, string][])("%j shows as %j", (target, choice) => {
    expect(targetChoice(target)).toBe(choice);
  });

  it.each([
    [
      "the network with a network target keeps its host",
      NETWORK_CHOICE,
      { kind: "network", host: "10.0.0.9" },
      { kind: "network", host: "10.0.0.9" },
    ],
    [
      "the network from a queue starts empty",
      NETWORK_CHOICE,
      { kind: "system", name: "Zebra" },
      { kind: "network", host: "" },
    ],
    ["the network from nothing starts empty", NETWORK_CHOICE, null, { kind: "network", host: "" }],
    ["nothing", "", { kind: "system", name: "Zebra" }, null],
    ["a queue", "Etiket", { kind: "network", host: "10.0.0.9" }, { kind: "system", name: "Etiket" }],
  ] as [string, string, PrintTarget | null, PrintTarget | null][])("choosing %s", (_, choice, current, saved) => {
    expect(targetOfChoice(choice, current)).toEqual(saved);
  });
});

describe("roll size entry", () => {
  it.each([
    ["1", null],
    ["10", null],
    ["100", 100],
    ["15", 15],
    ["104", 104],
    ["105", null],
    ["50.5", null],
    ["", null],
    ["abc", null],
  ])("while typing %j saves %s", (entry, saved) => {
    expect(typedRollSize(entry)).toBe(saved);
  });

  it.each([
    ["5", 15],
    ["500", 104],
    ["", 15],
    ["abc", 15],
    ["50,8", 50.8],
    [" 58 ", 58],
  ])("leaving with %j saves %s", (entry, saved) => {
    expect(clampRollSize(entry)).toBe(saved);
  });
});
