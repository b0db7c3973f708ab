// The navigation entries, following the shop's modules and the user's role.
import type { MemberRole } from "../domain/vocabulary";
import type { ModuleSet } from "../data/shop";
import { appTexts } from "./texts";

export interface NavItem {
  path: string;
  label: string;
}

type Modules = Pick<ModuleSet, "repairs" | "devices" | "trade">;

const entries: { path: string; label: string; shown: (modules: Modules, role: MemberRole) => boolean }[] = [
  { path: "/", label: appTexts.nav.home, shown: () => true },
  { path: "/repairs", label: appTexts.nav.repairs, shown: (m) => m.repairs },
  { path: "/stock", label: appTexts.nav.stock, shown: (m) => m.trade },
  { path: "/contacts", label: appTexts.nav.contacts, shown: () => true },
  { path: "/money", label: appTexts.nav.money, shown: () => true },
  { path: "/deals", label: appTexts.nav.deals, shown: (m) => m.trade },
  { path: "/models", label: appTexts.nav.models, shown: (m) => m.repairs || m.devices },
  { path: "/analytics", label: appTexts.nav.analytics, shown: (_m, role) => role !== "staff" },
  { path: "/settings", label: appTexts.nav.settings, shown: () => true },
];

export function navItems(modules: Modules, role: MemberRole): NavItem[] {
  return entries.filter((entry) => entry.shown(modules, role)).map(({ path, label }) => ({ path, label }));
}

/** "/" is active on itself only; every other entry on its path and below it. */
export function isActivePath(entryPath: string, location: string): boolean {
  if (entryPath === "/") return location === "/";
  return location === entryPath || location.startsWith(entryPath + "/");
}
