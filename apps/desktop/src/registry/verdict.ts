// What an IMEI's registry check amounts to on screen. The API's classification and
// this page's reading of the e-Devlet text may differ (an older list, a check that
// could not be recorded); the worse of the two counts, so that a device the screen
// shows as stolen or lost is never bought.
import { worstRegistryResult } from "../domain/devices";
import type { RegistryResult } from "../domain/vocabulary";
import { classifyRegistryStatus } from "./lookup";

/** A lookup of one IMEI as the form sees it: queued, failed or classified. */
export interface RegistryView {
  status: "pending" | "failed" | "done";
  result?: RegistryResult | null;
  statusText?: string;
  model?: string | null;
  checkedAt?: string;
}

/** The worse of a recorded result and the local reading of its status text. */
export function worseResult(recorded: RegistryResult | null | undefined, statusText: string | undefined) {
  const known = [recorded ?? null, statusText !== undefined ? classifyRegistryStatus(statusText) : null].filter(
    (result): result is RegistryResult => result !== null,
  );
  return worstRegistryResult(known);
}

/** An IMEI's entry in the form: a lookup's outcome (with its text) or a mark set by hand. */
export interface VerdictEntry {
  result: RegistryResult;
  statusText?: string;
}

/** What an IMEI's row shows: the lookup behind the entry, else the finished lookup. */
export function shownRegistryResult(entry: VerdictEntry | undefined, view: RegistryView | undefined) {
  const evidence = entry?.statusText !== undefined ? entry : view?.status === "done" ? view : undefined;
  return evidence ? worseResult(evidence.result, evidence.statusText) : null;
}

/** Whether any listed IMEI is stolen or lost by its entry, its lookup's text or what its row shows. */
export function anyStolen(
  imeis: readonly string[],
  entries: Readonly<Record<string, VerdictEntry | undefined>>,
  views: Readonly<Record<string, RegistryView | undefined>>,
): boolean {
  return imeis.some((imei) => {
    const entry = entries[imei];
    const view = views[imei];
    const doneView = view?.status === "done" ? worseResult(view.result, view.statusText) : null;
    return entry?.result === "stolen" || doneView === "stolen" || shownRegistryResult(entry, view) === "stolen";
  });
}
