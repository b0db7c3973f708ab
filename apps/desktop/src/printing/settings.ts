// This computer's printing choices, kept as one JSON record in local storage and
// shared by every screen. A stored record is read field by field: a field of the
// wrong type falls back to its own default and leaves the others as stored.
import { useSyncExternalStore } from "react";
import { readLocal, writeLocal } from "../data/storage";
import { defaultLabelSetup, type LabelSetup } from "./zpl";

export const PRINT_SETTINGS_KEY = "tamrel.print";

export type PrintTarget = { kind: "system"; name: string } | { kind: "network"; host: string };

export interface PrintSettings {
  /** "zpl": raw ZPL through the native side; "dialog": the HTML label through the print dialog. */
  labelMode: string;
  target: PrintTarget | null;
  setup: LabelSetup;
  /** This computer prints the branch's phone print jobs. */
  serveQueue: boolean;
  queueBranchId?: string;
}

export const defaultPrintSettings: PrintSettings = Object.freeze({
  labelMode: "zpl",
  target: null,
  setup: defaultLabelSetup,
  serveQueue: false,
});

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function readTarget(value: unknown): PrintTarget | null {
  if (!isRecord(value)) return null;
  if (value.kind === "system" && typeof value.name === "string") return { kind: "system", name: value.name };
  if (value.kind === "network" && typeof value.host === "string") return { kind: "network", host: value.host };
  return null;
}

const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const text = (value: unknown): value is string => typeof value === "string";

function readSetup(value: unknown): LabelSetup {
  const stored = isRecord(value) ? value : {};
  const pick = <K extends keyof LabelSetup>(key: K, valid: (v: unknown) => boolean): LabelSetup[K] =>
    valid(stored[key]) ? (stored[key] as LabelSetup[K]) : defaultLabelSetup[key];
  return {
    ...stored,
    dpi: pick("dpi", finite),
    widthMm: pick("widthMm", finite),
    heightMm: pick("heightMm", finite),
    media: pick("media", text),
    darkness: pick("darkness", finite),
  };
}

/** A stored record made usable: each known field checked on its own, other fields kept as stored. */
export function readPrintSettings(stored: string | null): PrintSettings {
  if (!stored) return { ...defaultPrintSettings };
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return { ...defaultPrintSettings };
  }
  if (!isRecord(value)) return { ...defaultPrintSettings };
  const settings: PrintSettings = {
    ...value,
    labelMode: text(value.labelMode) ? value.labelMode : defaultPrintSettings.labelMode,
    target: readTarget(value.target),
    setup: readSetup(value.setup),
    serveQueue: typeof value.serveQueue === "boolean" ? value.serveQueue : false,
  };
  if (text(value.queueBranchId)) settings.queueBranchId = value.queueBranchId;
  else delete settings.queueBranchId;
  return settings;
}

let current: PrintSettings | null = null;
const listeners = new Set<() => void>();

/** Reads the stored record; the page does this once, before the first use. */
export function loadPrintSettings(): PrintSettings {
  current = readPrintSettings(readLocal(PRINT_SETTINGS_KEY));
  return current;
}

export function getPrintSettings(): PrintSettings {
  return current ?? loadPrintSettings();
}

/** Replaces the record, stores it (a failed write leaves the change for this run) and tells every listener. */
export function savePrintSettings(settings: PrintSettings): void {
  current = settings;
  writeLocal(PRINT_SETTINGS_KEY, JSON.stringify(settings));
  for (const listener of listeners) listener();
}

/** Saves the current record with some fields replaced; always starts from the latest record. */
export function updatePrintSettings(change: Partial<PrintSettings>): void {
  savePrintSettings({ ...getPrintSettings(), ...change });
}

export function updateLabelSetup(change: Partial<LabelSetup>): void {
  const settings = getPrintSettings();
  savePrintSettings({ ...settings, setup: { ...settings.setup, ...change } });
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function usePrintSettings(): PrintSettings {
  return useSyncExternalStore(subscribe, getPrintSettings, getPrintSettings);
}

/** A printer that a label can be sent to: a named queue, or a host that is not blank. */
export function isValidTarget(target: PrintTarget | null | undefined): target is PrintTarget {
  if (!target) return false;
  if (target.kind === "system") return typeof target.name === "string" && target.name !== "";
  if (target.kind === "network") return typeof target.host === "string" && target.host.trim() !== "";
  return false;
}
