// The screen of each navigation entry. Screen families register their page here
// as they arrive; until then the entry shows the shared status screen.
import type { ComponentType } from "react";
import { MessageScreen } from "../ui/screens";
import type { NavItem } from "./navItems";
import { appTexts } from "./texts";

export const screenPages: Record<string, ComponentType | undefined> = {
  "/": undefined, // HomePage
  "/repairs": undefined, // RepairsPage
  "/stock": undefined, // StockPage
  "/contacts": undefined, // ContactsPage
  "/money": undefined, // MoneyPage
  "/deals": undefined, // DealsPage
  "/models": undefined, // ModelsPage
  "/analytics": undefined, // AnalyticsPage
  "/settings": undefined, // SettingsPage
};

export function screenFor(item: NavItem) {
  const Page = screenPages[item.path];
  if (Page) return <Page />;
  return (
    <section data-screen={item.path}>
      <h1 className="page-title">{item.label}</h1>
      <MessageScreen body={appTexts.pending.body} />
    </section>
  );
}
