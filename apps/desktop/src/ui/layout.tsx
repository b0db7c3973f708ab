// Screen scaffolding the families share: segment tabs, the search box that a scanner
// types into, and a list's rows with their loading, error, empty and "more" states.
import { useEffect, type ReactNode, type RefObject } from "react";
import { errorMessage } from "../data/errors";
import { Button, cx } from "./FormKit";
import { ScannerKeyFocus } from "./ScannerKeyFocus";
import "./layout.css";

export interface SegmentTabsProps<V extends string> {
  options: readonly { value: V; label: ReactNode }[];
  /** The chosen tab; null when none is (e.g. while a search overrides the view). */
  value: V | null;
  onChange: (value: V) => void;
  label?: string;
  /** A pill track ("track"), the track sharing the row out evenly ("fill"), or separate pills. */
  look?: "track" | "fill" | "pills";
  disabled?: boolean;
}

const tabClasses = {
  track: { row: "ui-tabs", tab: "ui-tab", on: "ui-tab-on" },
  fill: { row: "ui-tabs ui-tabs-fill", tab: "ui-tab", on: "ui-tab-on" },
  pills: { row: "ui-choice-row", tab: "ui-pill", on: "ui-pill-chosen" },
};

export function SegmentTabs<V extends string>({
  options,
  value,
  onChange,
  label,
  look = "track",
  disabled,
}: SegmentTabsProps<V>) {
  const classes = tabClasses[look];
  return (
    <div className={classes.row} role="tablist" aria-label={label}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          role="tab"
          aria-selected={option.value === value}
          className={cx(classes.tab, option.value === value && classes.on)}
          disabled={disabled}
          onClick={() => onChange(option.value)}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}

export interface ListSearchProps {
  box: RefObject<HTMLInputElement | null>;
  label: string;
  value: string;
  onChange: (text: string) => void;
  onKeyDown?: (event: React.KeyboardEvent<HTMLInputElement>) => void;
  /** While a dialog is open, scanner keys belong to it. */
  scannerOff?: boolean;
}

/** A list's search box; a scanner typing anywhere on the screen types into it. */
export function ListSearch({ box, label, value, onChange, onKeyDown, scannerOff }: ListSearchProps) {
  return (
    <>
      <input
        ref={box}
        className="ui-input"
        type="search"
        aria-label={label}
        placeholder={label}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <ScannerKeyFocus search={box} disabled={scannerOff} />
    </>
  );
}

/** What the rows need of a paged list query. */
export interface RowsQuery {
  isPlaceholderData: boolean;
  isFetching: boolean;
  isSuccess: boolean;
  isError: boolean;
  error: unknown;
  refetch: () => unknown;
  hasNextPage: boolean;
  isFetchingNextPage: boolean;
  fetchNextPage: () => unknown;
}

export interface ListRowsProps {
  query: RowsQuery;
  count: number;
  /** Busy beyond the query itself (e.g. looking up a scanned code). */
  busy?: boolean;
  /** Shown once the list has loaded with no rows. */
  empty: ReactNode;
  texts: { retry: string; retryName?: string; more: string };
  children: ReactNode;
}

/** Record cards, dimmed while another page of answers is on its way. */
export function ListRows({ query, count, busy, empty, texts, children }: ListRowsProps) {
  return (
    <div className={cx("ui-rows", query.isPlaceholderData && "ui-rows-dim")} aria-busy={query.isFetching || !!busy}>
      {children}
      {query.isError && count === 0 && (
        <div className="ui-list-empty">
          <p role="alert">{errorMessage(query.error)}</p>
          <Button kind="ghost" aria-label={texts.retryName} onClick={() => void query.refetch()}>
            {texts.retry}
          </Button>
        </div>
      )}
      {query.isSuccess && !query.isPlaceholderData && count === 0 && empty}
      {query.hasNextPage && (
        <Button kind="ghost" disabled={query.isFetchingNextPage} onClick={() => void query.fetchNextPage()}>
          {texts.more}
        </Button>
      )}
    </div>
  );
}

/**
 * Reports to the screen whether its list pane holds no record at all (loaded, and no
 * search or filter narrows it), so that the detail pane says how to start instead of
 * asking to pick a row that is not there.
 */
export function useReportNoRecords(none: boolean, report: ((none: boolean) => void) | undefined) {
  useEffect(() => {
    report?.(none);
  }, [none, report]);
}
