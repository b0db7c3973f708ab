// The page's side of the native printer commands, and their queries.
import { queryOptions } from "@tanstack/react-query";
import { invokeCommand, isShell } from "../data/bridge";
import { printerKeys, printerStatusKeys } from "../data/queryKeys";
import type { PrintTarget } from "./settings";
import { printTexts } from "./texts";

/** The text of a rejected native call: the shell rejects with the text itself. */
export function rejectionText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** This computer's print queues, in the order the system lists them; none outside the shell. */
export async function listPrinters(): Promise<string[]> {
  if (!isShell()) return [];
  const answer = await invokeCommand<unknown>("list_printers");
  if (!Array.isArray(answer) || !answer.every((name) => typeof name === "string")) {
    throw new Error("list_printers: unexpected answer");
  }
  return answer;
}

/** Sends raw label data; rejects with the native error text, unchanged. */
export async function printRaw(target: PrintTarget, data: string): Promise<void> {
  if (!isShell()) throw new Error(printTexts.appOnly);
  try {
    await invokeCommand("print_raw", { target, data });
  } catch (error) {
    throw new Error(rejectionText(error));
  }
}

/** What is wrong with a printer, or null when it is ready; a failed check counts as ready. */
export async function printerStatus(target: PrintTarget): Promise<string | null> {
  if (!isShell()) return null;
  try {
    const answer = await invokeCommand<unknown>("printer_status", { target });
    return typeof answer === "string" ? answer : null;
  } catch {
    return null;
  }
}

export const STATUS_INTERVAL_MS = 4_000;

export function printersQuery() {
  return queryOptions({
    queryKey: printerKeys.all,
    queryFn: listPrinters,
    staleTime: 0,
    retry: false,
  });
}

export function printerStatusQuery(target: PrintTarget) {
  return queryOptions({
    queryKey: printerStatusKeys.target(target),
    queryFn: () => printerStatus(target),
    refetchInterval: STATUS_INTERVAL_MS,
    refetchIntervalInBackground: true,
    staleTime: 0,
    gcTime: 0,
    retry: false,
  });
}
