// Drives the shell's updater and process services. The updater itself checks the
// endpoint, verifies the package and swaps the program; the page only asks.
import { invokeCommand, isShell, ShellChannel } from "../data/bridge";

export const UPDATE_CHECK_INTERVAL_MS = 21_600_000;

export interface Release {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
  rawJson?: unknown;
}

type ProgressEvent =
  | { event: "Started"; data?: { contentLength?: number | null } }
  | { event: "Progress"; data?: { chunkLength?: number } }
  | { event: "Finished" };

export type PercentCallback = (percent: number | null) => void;

/** Null when no newer release is offered. */
export async function checkForUpdate(): Promise<Release | null> {
  const answer = await invokeCommand<Release | null>("plugin:updater|check", {});
  return answer && typeof answer === "object" && typeof answer.version === "string" ? answer : null;
}

/** Turns the updater's progress messages into whole percentages (null while the size is unknown). */
export function progressTracker(onPercent: PercentCallback): (message: ProgressEvent) => void {
  let total = 0;
  let received = 0;
  return (message) => {
    if (message.event === "Started") {
      total = Number(message.data?.contentLength) || 0;
    } else if (message.event === "Progress") {
      received += Number(message.data?.chunkLength) || 0;
      onPercent(total !== 0 ? Math.round((received / total) * 100) : null);
    }
  };
}

/** Downloads and installs with progress, then restarts into the new version. */
export async function installRelease(release: Release, onPercent: PercentCallback): Promise<void> {
  const onEvent = new ShellChannel<ProgressEvent>(progressTracker(onPercent));
  await invokeCommand("plugin:updater|download_and_install", { onEvent, rid: release.rid });
  await invokeCommand("plugin:process|restart", {});
}

/** False when there is nothing to install here (a browser, or no release). */
export async function updateNow(onPercent: PercentCallback): Promise<boolean> {
  if (!isShell()) return false;
  const release = await checkForUpdate();
  if (!release) return false;
  await installRelease(release, onPercent);
  return true;
}
