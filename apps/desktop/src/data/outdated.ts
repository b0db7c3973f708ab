import { useSyncExternalStore } from "react";

// Raised by the first `app_outdated` answer and never lowered while the page runs:
// only a restart into a newer version clears it.
let raised = false;
const subscribers = new Set<() => void>();

export const outdatedFlag = {
  get raised(): boolean {
    return raised;
  },
  subscribe(listener: () => void): () => void {
    subscribers.add(listener);
    return () => subscribers.delete(listener);
  },
};

export function raiseOutdated(): void {
  if (raised) return;
  raised = true;
  for (const listener of [...subscribers]) listener();
}

export function useOutdated(): boolean {
  return useSyncExternalStore(
    outdatedFlag.subscribe,
    () => raised,
    () => raised,
  );
}
