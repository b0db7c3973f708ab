// The print settings dialog's place for the print-station section. The print
// station registers its section here at start-up, so the dialog does not load it.
import type { ComponentType } from "react";

let section: ComponentType | null = null;

export function registerPrintCounterSettings(component: ComponentType): void {
  section = component;
}

export function PrintCounterSlot() {
  const Section = section;
  return Section ? <Section /> : null;
}
