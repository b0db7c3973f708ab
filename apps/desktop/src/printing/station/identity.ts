// How this computer presents itself to the print-counter API, and how a counter's
// holder is described.
import { invokeCommand, isShell } from "../../data/bridge";
import { readLocal, writeLocal } from "../../data/storage";
import { isValidTarget, type PrintSettings, type PrintTarget } from "../settings";

export const DEVICE_ID_KEY = "tamrel.deviceId";

export type ComputerOs = "windows" | "mac";
export type StationProblem = "no_printer" | "not_zpl" | "printer_offline";

export interface PrintDevice {
  id: string;
  name: string;
  os: ComputerOs;
  printer: string | null;
}

export interface PrintCounter {
  branchId: string;
  deviceId: string;
  name: string;
  os: string;
  printer: string | null;
  userName: string;
  online: boolean;
}

export interface PrintJob {
  id: string;
  repairId: string;
  kind: string;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

let memoryDeviceId: string | null = null;

/**
 * This computer's id. A stored value that is not a UUID (a broken write, a hand
 * edit) is replaced, since the API would refuse it on every connection; where
 * storage refuses writes, one id serves the page's whole life.
 */
export function getDeviceId(): string {
  const stored = readLocal(DEVICE_ID_KEY);
  if (stored && UUID.test(stored)) return stored;
  const fresh = crypto.randomUUID();
  writeLocal(DEVICE_ID_KEY, fresh);
  if (readLocal(DEVICE_ID_KEY) === fresh) return fresh;
  memoryDeviceId ??= fresh;
  return memoryDeviceId;
}

export function osOfComputer(userAgent: string = globalThis.navigator?.userAgent ?? ""): ComputerOs {
  return userAgent.includes("Windows") ? "windows" : "mac";
}

export function osLabel(os: string): string {
  return os === "windows" ? "Windows" : "Mac";
}

let computerName: Promise<string> | null = null;

/** The computer's name, asked of the shell once per page life. */
export function readComputerName(): Promise<string> {
  computerName ??= (async () => {
    let name = "";
    if (isShell()) {
      try {
        const answer = await invokeCommand<unknown>("computer_name");
        name = typeof answer === "string" ? answer.trim() : "";
      } catch {
        name = "";
      }
    }
    return name || (osOfComputer() === "windows" ? "Windows bilgisayar" : "Mac");
  })();
  return computerName;
}

/** For tests: forget the name asked before. */
export function forgetComputerName(): void {
  computerName = null;
}

/** The queue's name or the printer's host; null without a target or with a blank one. */
export function printerLabel(target: PrintTarget | null | undefined): string | null {
  if (!target) return null;
  const label = target.kind === "system" ? target.name : target.host.trim();
  return label ? label : null;
}

function cut(text: string, length: number): string {
  return Array.from(text).slice(0, length).join("");
}

/** The printer a device names: the target's label, cut to what the API takes. */
export function devicePrinter(target: PrintTarget | null): string | null {
  const printer = printerLabel(target);
  return printer === null ? null : cut(printer, 120);
}

export async function buildPrintDevice(target: PrintTarget | null): Promise<PrintDevice> {
  return {
    id: getDeviceId(),
    name: cut(await readComputerName(), 80),
    os: osOfComputer(),
    printer: devicePrinter(target),
  };
}

export function stationProblem(settings: PrintSettings): StationProblem | null {
  if (settings.labelMode !== "zpl") return "not_zpl";
  if (!isValidTarget(settings.target)) return "no_printer";
  return null;
}

export function counterText(counter: PrintCounter): string {
  return [
    counter.name,
    osLabel(counter.os),
    counter.printer ?? "",
    counter.userName,
    counter.online ? "şu an açık" : "şu an kapalı",
  ]
    .filter((part) => part !== "")
    .join(" · ");
}

export function isOwnCounter(counter: PrintCounter): boolean {
  return counter.deviceId === getDeviceId();
}
