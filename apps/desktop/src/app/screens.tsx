// The screen of each navigation entry. Each screen family is its own chunk, loaded
// on the first visit, so start-up parses only the frame and sign-in. A family
// registers its page here as `lazyPage(() => import("../family/Page"), "Page")`;
// until then the entry shows the shared status screen.
import { Suspense, lazy, type ComponentType } from "react";
import { LoadingScreen, MessageScreen } from "../ui/screens";
import type { NavItem } from "./navItems";
import { appTexts } from "./texts";

/** A page component loaded from its family's chunk by export name. */
export function lazyPage<M extends Record<string, unknown>>(load: () => Promise<M>, name: keyof M & string) {
  return lazy(async () => ({ default: (await load())[name] as ComponentType }));
}

export const screenPages: Record<string, ComponentType | undefined> = {
  "/": lazyPage(() => import("../home/HomePage"), "HomePage"),
  "/repairs": lazyPage(() => import("../repairs/RepairsPage"), "RepairsPage"),
  "/stock": lazyPage(() => import("../stock/StockPage"), "StockPage"),
  "/contacts": lazyPage(() => import("../contacts/ContactsPage"), "ContactsPage"),
  "/money": lazyPage(() => import("../money/MoneyPage"), "MoneyPage"),
  "/deals": lazyPage(() => import("../deals/DealsPage"), "DealsPage"),
  "/models": lazyPage(() => import("../models/ModelsPage"), "ModelsPage"),
  "/analytics": lazyPage(() => import("../analytics/AnalyticsPage"), "AnalyticsPage"),
  "/settings": lazyPage(() => import("../settings/SettingsPage"), "SettingsPage"),
};

export function screenFor(item: NavItem) {
  const Page = screenPages[item.path];
  if (Page) {
    return (
      <Suspense fallback={<LoadingScreen />}>
        <Page />
      </Suspense>
    );
  }
  return (
    <section data-screen={item.path}>
      <h1 className="page-title">{item.label}</h1>
      <MessageScreen body={appTexts.pending.body} />
    </section>
  );
}
