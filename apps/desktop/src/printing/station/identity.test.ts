// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installShellBridge } from "../../../tests/unit/shellBridge";
import { defaultPrintSettings } from "../settings";
import {
  buildPrintDevice,
  counterText,
  DEVICE_ID_KEY,
  forgetComputerName,
  getDeviceId,
  osLabel,
  osOfComputer,
  printerLabel,
  readComputerName,
  stationProblem,
} from "./identity";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const shellNaming = (answer: () => unknown) => installShellBridge(() => answer());

beforeEach(() => {
  localStorage.clear();
  forgetComputerName();
});

afterEach(() => {
  delete globalThis.isShell;
  delete globalThis.__SHELL_BRIDGE__;
  vi.restoreAllMocks();
  localStorage.clear();
});

describe("device id", () => {
  it("is made once and kept", () => {
    const first = getDeviceId();
    expect(first).toMatch(UUID);
    expect(getDeviceId()).toBe(first);
    expect(localStorage.getItem(DEVICE_ID_KEY)).toBe(first);
  });

  it.each(["", "kasa-pc", "null", "0f0e0d0c-0000-4000-8000-00000000000"])(
    "replaces a stored %j that is not a UUID",
    (stored) => {
      localStorage.setItem(DEVICE_ID_KEY, stored);
      const id = getDeviceId();
      expect(id).toMatch(UUID);
      expect(localStorage.getItem(DEVICE_ID_KEY)).toBe(id);
    },
  );

  it("keeps one id for the page's life when storage refuses writes", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    const id = getDeviceId();
    expect(id).toMatch(UUID);
    expect(getDeviceId()).toBe(id);
  });
});

describe("computer", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows", "Windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", "mac", "Mac"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "mac", "Mac"],
  ])("%s is %s", (agent, os, label) => {
    expect(osOfComputer(agent)).toBe(os);
    expect(osLabel(osOfComputer(agent))).toBe(label);
  });

  it.each([
    ["the shell's name, trimmed", () => "  Kasa PC  ", "Kasa PC"],
    ["a blank name", () => "   ", "Mac"],
    ["a failed call", () => Promise.reject("scutil: not found"), "Mac"],
    ["a name that is not text", () => 42, "Mac"],
  ])("%s", async (_, answer, name) => {
    shellNaming(answer);
    expect(await readComputerName()).toBe(name);
  });

  it("falls back outside the shell, and asks only once", async () => {
    expect(await readComputerName()).toBe("Mac");
    shellNaming(() => "Later");
    expect(await readComputerName()).toBe("Mac");
  });

  it("cuts the name to 80 characters and the printer to 120", async () => {
    shellNaming(() => "Ş".repeat(100));
    const device = await buildPrintDevice({ kind: "network", host: `  ${"h".repeat(150)} ` });
    expect(Array.from(device.name)).toHaveLength(80);
    expect(device.printer).toHaveLength(120);
    expect(device.id).toBe(getDeviceId());
  });
});

describe("printer and problem", () => {
  it.each([
    [null, null],
    [{ kind: "system", name: "Zebra" }, "Zebra"],
    [{ kind: "system", name: "" }, null],
    [{ kind: "network", host: " 10.0.0.9 " }, "10.0.0.9"],
    [{ kind: "network", host: "  " }, null],
  ] as const)("%j is labelled %j", (target, label) => {
    expect(printerLabel(target)).toBe(label);
  });

  it.each([
    [{ labelMode: "dialog", target: { kind: "system", name: "Zebra" } }, "not_zpl"],
    [{ labelMode: "zpl", target: null }, "no_printer"],
    [{ labelMode: "zpl", target: { kind: "network", host: " " } }, "no_printer"],
    [{ labelMode: "zpl", target: { kind: "system", name: "Zebra" } }, null],
  ] as const)("%j has problem %j", (change, problem) => {
    expect(stationProblem({ ...defaultPrintSettings, ...change })).toBe(problem);
  });
});

describe("counter text", () => {
  const counter = {
    branchId: "b",
    deviceId: "d",
    name: "Kasa-PC",
    os: "windows",
    printer: "Etiket_Kasa",
    userName: "Ali Kaya",
    online: false,
  };
  it.each([
    [counter, "Kasa-PC · Windows · Etiket_Kasa · Ali Kaya · şu an kapalı"],
    [{ ...counter, os: "mac", printer: null, userName: "", online: true }, "Kasa-PC · Mac · şu an açık"],
  ])("%j", (held, text) => {
    expect(counterText(held)).toBe(text);
  });
});
