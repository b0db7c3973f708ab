// What the repair list asks the API for, and what a scanned text means.
import { extractImei } from "../domain/identifiers";
import { parseRepairQr } from "../domain/repairs";
import { REPAIR_DUE_FILTERS, type RepairDueFilter, type RepairSort, type RepairView } from "../domain/vocabulary";
import type { RepairListFilter } from "./api";

export interface RepairListState {
  view: RepairView;
  due: RepairDueFilter | null;
  sort: RepairSort;
  /** The search box's text, trimmed, once typing has paused. */
  search: string;
}

/** A search covers every record; else a due filter; else the chosen view. */
export function repairListFilter({ view, due, sort, search }: RepairListState): RepairListFilter {
  if (search !== "") return { q: search, sort };
  if (due) return { due, sort };
  return { status: view, sort };
}

/** The address's `due` when it names a due filter. */
export function dueFromAddress(search: URLSearchParams): RepairDueFilter | null {
  const value = search.get("due");
  return (REPAIR_DUE_FILTERS as readonly string[]).includes(value ?? "") ? (value as RepairDueFilter) : null;
}

// What a scanner types before a repair label's id ("TAMREL:", or "TAMRELŞ" on a Turkish
// layout). No name, IMEI or serial starts so.
const LABEL_START = /^tamrel/i;

/**
 * The text the list searches once typing has paused: none while a repair label is
 * being scanned, which its Enter opens, however slowly its keys arrive. Once Enter
 * is pressed on such a text that opens nothing, it is searched as it stands.
 */
export function searchableText(typed: string, entered: boolean): string {
  return LABEL_START.test(typed) && !entered ? "" : typed;
}

export type ScanOutcome = { kind: "open"; repairId: string } | { kind: "search"; text: string };

/**
 * Enter in the search box: a repair label's QR payload opens that repair; else a
 * scanned IMEI label searches by its IMEI alone; else the text as typed.
 */
export function readScan(text: string): ScanOutcome {
  const repairId = parseRepairQr(text);
  if (repairId) return { kind: "open", repairId };
  const [imei] = extractImei(text);
  return { kind: "search", text: imei ?? text.trim() };
}
