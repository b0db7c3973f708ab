// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import type { Branch } from "../../data/account";
import { defaultPrintSettings, type PrintSettings } from "../settings";
import { panelStatus } from "./PrintCounterPanel";
import { servedBranch } from "./PrintQueueServer";

const branch = (id: string, locked = false): Branch => ({
  id,
  name: id,
  phone: null,
  address: null,
  closed: locked,
  locked,
});
const ready: PrintSettings = {
  ...defaultPrintSettings,
  target: { kind: "network", host: " 10.0.0.9 " },
  serveQueue: true,
};

describe("panel status, the first that applies", () => {
  it.each([
    [
      "no branch beats everything",
      null,
      { ...ready, labelMode: "dialog" },
      { connected: false, offline: "x" },
      "Bu bilgisayarın şubesini seçin.",
    ],
    [
      "not_zpl beats connecting",
      branch("a"),
      { ...ready, labelMode: "dialog" },
      { connected: false },
      'Yazıcı "Zebra / ZPL" modunda değil.',
    ],
    [
      "no_printer",
      branch("a"),
      { ...ready, target: { kind: "network" as const, host: "  " } },
      { connected: true },
      "Yazıcı seçilmedi; etiket basılamaz.",
    ],
    [
      "connecting before the first open",
      branch("a"),
      ready,
      {},
      "Sunucuya bağlanılıyor; telefondan gelen etiketler bekliyor.",
    ],
    [
      "connecting beats offline",
      branch("a"),
      ready,
      { connected: false, offline: "kapalı" },
      "Sunucuya bağlanılıyor; telefondan gelen etiketler bekliyor.",
    ],
    [
      "offline names the trimmed host",
      branch("a"),
      ready,
      { connected: true, offline: "kapalı" },
      "10.0.0.9: bağlı değil ya da kapalı.",
    ],
    ["ready", branch("a"), ready, { connected: true, offline: null }, null],
  ])("%s", (_name, served, settings, state, text) => {
    expect(panelStatus(served, settings, { counter: null, mine: null, ...state })).toBe(text);
  });
});

describe("served branch", () => {
  const open = [branch("a"), branch("b"), branch("old", true)];
  it.each([
    ["the chosen open branch", open, "b", "b"],
    ["a locked choice is not served", open, "old", null],
    ["no choice among two open", open, undefined, null],
    ["the one open branch without a choice", [branch("a"), branch("old", true)], undefined, "a"],
    ["the one open branch when the choice is gone", [branch("a")], "gone", "a"],
  ])("%s", (_name, branches, chosen, served) => {
    expect(servedBranch(branches, chosen)?.id ?? null).toBe(served);
  });
});
