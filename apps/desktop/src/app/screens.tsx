// The screen of each navigation entry. Each screen family is its own chunk, loaded
// after start-up (when the frame is idle, or when the pointer reaches its entry), so
// start-up parses only the frame and sign-in. A family registers its page here as
// `lazyPage(() => import("../family/Page"), "Page")`; until then the entry shows the
// shared status screen.
import { Suspense, lazy, type ComponentType } from "react";
import { LoadingScreen, MessageScreen } from "../ui/screens";
import type { NavItem } from "./navItems";
import { appTexts } from "./texts";

export interface ScreenPage {
  Page: ComponentType;
  /** Starts loading the family's chunk; the first visit after it renders at once. */
  preload: () => Promise<unknown>;
}

/**
 * A page component loaded from its family's chunk by export name. Once the chunk is in,
 * the page renders straight away: a first visit that suspends shows the loading
 * screen, and React holds back what replaces a just-shown fallback for a few hundred
 * milliseconds.
 */
export function lazyPage<M extends Record<string, unknown>>(
  load: () => Promise<M>,
  name: keyof M & string,
): ScreenPage {
  let loaded: ComponentType | undefined;
  let loading: Promise<ComponentType> | undefined;
  const preload = () =>
    (loading ??= load().then(
      (module) => (loaded = module[name] as ComponentType),
      (error: unknown) => {
        loading = undefined;
        throw error;
      },
    ));
  const Waiting = lazy(async () => ({ default: await preload() }));
  function Page() {
    const Loaded = loaded;
    return Loaded ? <Loaded /> : <Waiting />;
  }
  return { Page, preload };
}

export const screenPages: Record<string, ScreenPage | undefined> = {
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

/** Loads the chunk of a path's screen; settles either way (a failure shows on the visit itself). */
export function preloadScreen(path: string): Promise<unknown> {
  return screenPages[path]?.preload().catch(() => {}) ?? Promise.resolve();
}

export function screenFor(item: NavItem) {
  const Page = screenPages[item.path]?.Page;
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
