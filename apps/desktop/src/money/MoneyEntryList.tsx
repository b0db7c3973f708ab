import { formatMoney } from "../domain/money";
import {
  MONEY_CATEGORIES_BY_KIND,
  MONEY_ENTRY_SORTS,
  moneyCategoryLabel,
  type MoneyEntrySort,
  type MoneyKind,
} from "../domain/vocabulary";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { Button } from "../ui/FormKit";
import { ListToolbar, SortSelect } from "../ui/listTools";
import { MoneyEntryRow } from "./MoneyEntryRow";
import { useMoneyCategories, useMoneyEntries } from "./moneyData";
import { listItems, monthName } from "./moneyList";
import { moneyTexts } from "./texts";

export type MoneyTab = "all" | MoneyKind;

export interface MoneyEntryListProps {
  tab: MoneyTab;
  category: string | null;
  sort: MoneyEntrySort;
  onCategory: (category: string | null) => void;
  onSort: (sort: MoneyEntrySort) => void;
  activeId: string | undefined;
  list: ReturnType<typeof useMoneyEntries>;
}

const ALL = "__all__";

export function MoneyEntryList({ list, tab, category, sort, onCategory, onSort, activeId }: MoneyEntryListProps) {
  const { shopId, role, branches, branch } = useReadyShop();
  const kind = tab === "all" ? null : tab;
  const pages = list.data?.pages ?? [];
  const items = listItems(pages, sort);
  const showBranch = branches.length > 1 && branch === null;
  const switching = list.isPlaceholderData;

  const sortOptions = MONEY_ENTRY_SORTS.map((value) => ({ value, ...moneyTexts.sorts[value] }));

  return (
    <div className="money-list-pane">
      <ListToolbar
        sort={
          <>
            {kind && <CategorySelect shopId={shopId} kind={kind} value={category} onChange={onCategory} />}
            <SortSelect
              label={moneyTexts.sortLabel}
              value={sort}
              onChange={onSort}
              options={sortOptions}
              on={sort !== "newest"}
            />
          </>
        }
      />
      <div className="money-rows" style={{ opacity: switching ? 0.45 : 1 }} aria-busy={list.isFetching || undefined}>
        {items.map((item) =>
          item.type === "month" ? (
            <div key={`m-${item.month}`} className="money-month" data-month={item.month}>
              <span>{monthName(item.month)}</span>
              {item.totals && (
                <span className="money-month-totals">
                  {moneyTexts.monthTotals(formatMoney(item.totals.income), formatMoney(item.totals.expense))}
                </span>
              )}
            </div>
          ) : (
            <MoneyEntryRow
              key={item.entry.id}
              entry={item.entry}
              active={item.entry.id === activeId}
              showBranch={showBranch}
            />
          ),
        )}
        {list.isSuccess && !switching && items.length === 0 && (
          <p className="money-empty">{emptyText(role === "staff", tab, category)}</p>
        )}
        {list.isError && items.length === 0 && (
          <div className="money-empty" role="alert">
            <p>{errorMessage(list.error)}</p>
            <Button kind="second" onClick={() => void list.refetch()} aria-label={moneyTexts.reload}>
              {moneyTexts.reload}
            </Button>
          </div>
        )}
        {list.hasNextPage && !switching && (
          <div className="money-more">
            <Button kind="second" disabled={list.isFetchingNextPage} onClick={() => void list.fetchNextPage()}>
              {moneyTexts.more}
            </Button>
          </div>
        )}
      </div>
    </div>
  );
}

export function emptyText(staff: boolean, tab: MoneyTab, category: string | null): string {
  const what = category ? moneyTexts.emptyWhat.category : moneyTexts.emptyWhat[tab];
  return staff ? moneyTexts.emptyStaff(what) : moneyTexts.emptyOwner(what);
}

function CategorySelect({
  shopId,
  kind,
  value,
  onChange,
}: {
  shopId: string;
  kind: MoneyKind;
  value: string | null;
  onChange: (c: string | null) => void;
}) {
  const custom = useMoneyCategories(shopId, kind).data ?? [];
  const options = [
    { value: ALL, label: moneyTexts.allCategories },
    ...MONEY_CATEGORIES_BY_KIND[kind].map((code) => ({ value: code, label: moneyCategoryLabel(kind, code) })),
    ...custom
      .filter((name) => !MONEY_CATEGORIES_BY_KIND[kind].includes(name))
      .map((name) => ({ value: name, label: name })),
  ];
  return (
    <SortSelect
      label={moneyTexts.categoryLabel}
      value={value ?? ALL}
      onChange={(next) => onChange(next === ALL ? null : next)}
      options={options}
      on={value !== null}
    />
  );
}
