// The sidebar foot's place for this computer's print station. The printing area
// mounts its PrintQueueServer here, so it runs on every signed-in screen.
import type { ComponentType } from "react";

let station: ComponentType | null = null;

/** Called once by the printing area at start-up. */
export function registerPrintStation(component: ComponentType): void {
  station = component;
}

export function PrintStationSlot() {
  const Station = station;
  return Station ? <Station /> : null;
}
