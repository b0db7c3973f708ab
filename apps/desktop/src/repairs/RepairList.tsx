// The list pane of the service desk: view tabs, due filters, order, a search box
// that a barcode or QR scanner types into, and the rows page by page.
import { useInfiniteQuery } from "@tanstack/react-query";
import { useMemo, useRef, useState, type KeyboardEvent } from "react";
import { useNavigate, useSearchParams } from "react-router-dom";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import {
  REPAIR_DUE_FILTERS,
  REPAIR_SORTS,
  REPAIR_VIEWS,
  type RepairDueFilter,
  type RepairSort,
  type RepairView,
} from "../domain/vocabulary";
import { Button, cx } from "../ui/FormKit";
import { formStyles } from "../ui/formStyles";
import { SegmentTabs, useReportNoRecords } from "../ui/layout";
import { FilterToggle, ListToolbar, SortSelect, useDebounced } from "../ui/listTools";
import { ScannerKeyFocus } from "../ui/ScannerKeyFocus";
import { repairListQuery } from "./api";
import { dueFromAddress, readScan, repairListFilter, searchableText } from "./listQuery";
import { RepairRow } from "./RepairRow";
import { listTexts } from "./texts";

const sortOptions = REPAIR_SORTS.map((value) => ({ value, label: listTexts.sorts[value] }));

export function RepairList({
  openId = null,
  onNoRecords,
}: {
  openId?: string | null;
  onNoRecords?: (none: boolean) => void;
}) {
  const { shopId, branches, branch } = useReadyShop();
  const navigate = useNavigate();
  const [address] = useSearchParams();
  const [view, setView] = useState<RepairView>("active");
  // The address's due filter is read once, when the list first shows.
  const [due, setDue] = useState<RepairDueFilter | null>(() => dueFromAddress(address));
  const [sort, setSort] = useState<RepairSort>("newest");
  const [text, setText] = useState("");
  // Enter was pressed on the box's current text.
  const [entered, setEntered] = useState(false);
  const search = searchableText(useDebounced(text.trim()), entered);
  const searching = search !== "";
  const searchRef = useRef<HTMLInputElement>(null);

  const filter = useMemo(() => repairListFilter({ view, due, sort, search }), [view, due, sort, search]);
  const query = useInfiniteQuery(repairListQuery(shopId, filter));
  const rows = query.data?.pages.flatMap((page) => page.repairs) ?? [];
  const counts = query.data?.pages[0]?.counts;
  // The first view may be empty while closed tickets exist: only both empty mean none at all.
  const firstViewEmpty =
    view === "active" && !due && !searching && query.isSuccess && !query.isPlaceholderData && rows.length === 0;
  const closedFilter = useMemo(() => repairListFilter({ view: "closed", due: null, sort, search: "" }), [sort]);
  const closed = useInfiniteQuery({ ...repairListQuery(shopId, closedFilter), enabled: firstViewEmpty });
  const noRecords = firstViewEmpty && closed.isSuccess && (closed.data?.pages[0]?.repairs.length ?? 0) === 0;
  useReportNoRecords(noRecords, onNoRecords);

  const branchNames = useMemo(() => new Map(branches.map((b) => [b.id, b.name])), [branches]);
  const showBranch = branches.length > 1 && !branch;

  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    const outcome = readScan(event.currentTarget.value);
    if (outcome.kind === "open") {
      setText("");
      navigate(`/repairs/${outcome.repairId}`);
    } else {
      setText(outcome.text);
      setEntered(true);
    }
  };

  const chooseView = (next: RepairView) => {
    setView(next);
    setDue(null);
  };

  const emptyText = searching ? listTexts.emptySearch : due ? listTexts.emptyDue[due] : listTexts.emptyView[view];

  return (
    <div className="ui-list-pane">
      <ScannerKeyFocus search={searchRef} />
      <input
        ref={searchRef}
        type="search"
        className={formStyles.search}
        placeholder={listTexts.searchPlaceholder}
        aria-label={listTexts.searchLabel}
        value={text}
        maxLength={200}
        onChange={(event) => {
          setText(event.target.value);
          setEntered(false);
        }}
        onKeyDown={onSearchKey}
      />
      <SegmentTabs
        look="fill"
        label={listTexts.viewsLabel}
        value={searching || due ? null : view}
        disabled={searching}
        onChange={chooseView}
        options={REPAIR_VIEWS.map((option) => {
          const count = option !== "closed" ? counts?.[option] : undefined;
          return {
            value: option,
            label: (
              <>
                {listTexts.views[option]}
                {count !== undefined && (
                  <span className={cx("rp-count", option === "ready" && count > 0 && "rp-count-alert")}>{count}</span>
                )}
              </>
            ),
          };
        })}
      />
      <ListToolbar
        sort={
          <SortSelect
            label={listTexts.sortLabel}
            value={sort}
            onChange={setSort}
            options={sortOptions}
            on={sort !== "newest"}
          />
        }
      >
        {REPAIR_DUE_FILTERS.map((option) => (
          <FilterToggle
            key={option}
            label={listTexts.due[option]}
            on={due === option && !searching}
            alert={option === "overdue"}
            disabled={searching}
            onChange={(on) => setDue(on ? option : null)}
          />
        ))}
      </ListToolbar>
      {searching && <p className="rp-note">{listTexts.searching}</p>}
      <RowsArea
        busy={query.isFetching}
        dim={query.isPlaceholderData}
        error={query.isError && rows.length === 0 ? errorMessage(query.error) : null}
        retry={() => void query.refetch()}
        empty={query.isSuccess && rows.length === 0 ? emptyText : null}
      >
        {rows.map((item) => (
          <RepairRow
            key={item.id}
            item={item}
            selected={item.id === openId}
            branchName={showBranch ? (branchNames.get(item.branchId) ?? null) : null}
          />
        ))}
      </RowsArea>
      {query.hasNextPage && (
        <Button
          kind="ghost"
          className="rp-more"
          disabled={query.isFetchingNextPage}
          onClick={() => void query.fetchNextPage()}
        >
          {listTexts.more}
        </Button>
      )}
    </div>
  );
}

interface RowsAreaProps {
  busy: boolean;
  dim: boolean;
  error: string | null;
  retry: () => void;
  empty: string | null;
  children: React.ReactNode;
}

function RowsArea({ busy, dim, error, retry, empty, children }: RowsAreaProps) {
  if (error) {
    return (
      <div className="ui-pane-empty" aria-busy={busy}>
        <span role="alert">{error}</span>
        <Button kind="ghost" aria-label={listTexts.reloadLabel} title={listTexts.reloadLabel} onClick={retry}>
          {listTexts.reload}
        </Button>
      </div>
    );
  }
  if (empty) {
    return (
      <div className="ui-pane-empty" aria-busy={busy}>
        {empty}
      </div>
    );
  }
  return (
    <div className={cx("ui-pane-rows", dim && "ui-rows-dim")} aria-busy={busy} data-testid="repair-rows">
      {children}
    </div>
  );
}
