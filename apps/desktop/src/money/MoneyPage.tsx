// The till's other income and expense: list by month, read-only detail with void,
// and the new-entry dialog (also on Ctrl/⌘+N).
import { useEffect, useState } from "react";
import { useNavigate, useParams, useSearchParams } from "react-router-dom";
import type { MoneyEntrySort } from "../domain/vocabulary";
import { useReadyShop } from "../data/shop";
import { Button } from "../ui/FormKit";
import { SegmentTabs } from "../ui/layout";
import { MessageScreen } from "../ui/screens";
import { MoneyEntryDetail } from "./MoneyEntryDetail";
import { MoneyEntryForm } from "./MoneyEntryForm";
import { MoneyEntryList, type MoneyTab } from "./MoneyEntryList";
import { useMoneyEntries, type MoneyEntry } from "./moneyData";
import { moneyTexts } from "./texts";
import "./money.css";

const TABS: MoneyTab[] = ["all", "income", "expense"];

export function tabFromSearch(value: string | null): MoneyTab {
  return value === "income" || value === "expense" ? value : "all";
}

/** Ctrl+N or Cmd+N anywhere in the window. */
export function useNewEntryKey(open: () => void) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "n") {
        event.preventDefault();
        open();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open]);
}

export function MoneyPage() {
  const { shopId } = useReadyShop();
  const { id } = useParams();
  const [search] = useSearchParams();
  const navigate = useNavigate();
  const [tab, setTab] = useState<MoneyTab>(() => tabFromSearch(search.get("kind")));
  const [category, setCategory] = useState<string | null>(null);
  const [sort, setSort] = useState<MoneyEntrySort>("newest");
  const [formOpen, setFormOpen] = useState(false);
  // The entry just saved, shown until the refreshed list holds it (a back-dated
  // entry may never be on the first page).
  const [saved, setSaved] = useState<MoneyEntry | null>(null);
  const [openForm] = useState(() => () => setFormOpen(true));
  useNewEntryKey(openForm);

  const kind = tab === "all" ? null : tab;
  const list = useMoneyEntries(shopId, { kind, category, sort });
  // Only the current choice's rows count, not the previous choice's shown while it loads.
  const loaded = list.isPlaceholderData
    ? undefined
    : list.data?.pages.flatMap((page) => page.entries).find((entry) => entry.id === id);
  const shown = loaded ?? (saved && saved.id === id ? saved : undefined);
  const noRecords =
    category === null &&
    list.isSuccess &&
    !list.isPlaceholderData &&
    list.data.pages.every((page) => page.entries.length === 0);

  const onSaved = (entry: MoneyEntry | null) => {
    if (entry && tab !== "all" && tab !== entry.kind) setTab(entry.kind);
    setCategory(null);
    setSort("newest");
    setFormOpen(false);
    setSaved(entry);
    navigate(entry ? `/money/${entry.id}` : "/money");
  };

  return (
    <section className="money-page" data-screen="/money">
      <header className="money-top">
        <h1 className="page-title">{moneyTexts.title}</h1>
        <SegmentTabs
          look="pills"
          options={TABS.map((value) => ({ value, label: moneyTexts.tabs[value] }))}
          value={tab}
          onChange={(value) => {
            setTab(value);
            setCategory(null);
          }}
        />
        <Button className="money-add" title={moneyTexts.addTooltip} onClick={openForm}>
          + {tab === "income" ? moneyTexts.addIncome : moneyTexts.addExpense}
        </Button>
      </header>
      <div className="money-split">
        <MoneyEntryList
          list={list}
          tab={tab}
          category={category}
          sort={sort}
          onCategory={setCategory}
          onSort={setSort}
          activeId={id}
        />
        <div className="money-detail-pane">
          {shown ? (
            <MoneyEntryDetail key={shown.id} entry={shown} />
          ) : (
            <MessageScreen
              body={id ? moneyTexts.notInList : noRecords ? moneyTexts.noEntries[tab] : moneyTexts.pickOne}
            />
          )}
        </div>
      </div>
      {formOpen && (
        <MoneyEntryForm
          kind={tab === "income" ? "income" : "expense"}
          onClose={() => setFormOpen(false)}
          onSaved={onSaved}
        />
      )}
    </section>
  );
}
