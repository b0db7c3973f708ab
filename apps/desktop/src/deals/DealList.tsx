// The deals list of one kind: search (also by a scanned label), order, and rows
// that open the deal on the right.
import { useInfiniteQuery } from "@tanstack/react-query";
import { useRef, useState, type KeyboardEvent } from "react";
import { useReadyShop } from "../data/shop";
import { shortDate } from "../domain/dates";
import { extractImei } from "../domain/identifiers";
import { formatMoney } from "../domain/money";
import { DEAL_SORTS, type DealKind, type DealSort } from "../domain/vocabulary";
import { cx } from "../ui/FormKit";
import { ClockIcon, ShopIcon } from "../ui/icons";
import { ListRows, ListSearch, useReportNoRecords } from "../ui/layout";
import { ListToolbar, SortSelect, useDebounced } from "../ui/listTools";
import { Badge, FactChip } from "../ui/pieces";
import { RowLink } from "../ui/RowLink";
import { dealListQuery, type DealRow } from "../records/deals/api";
import { dealListTexts as T, dealSortLabels, dealSortShortLabels } from "./texts";

const sortOptions = DEAL_SORTS.map((value) => ({
  value,
  label: dealSortLabels[value],
  short: dealSortShortLabels[value],
}));

/** What Enter leaves in the box: the first IMEI found in the text, else the trimmed text. */
export function searchTerm(text: string): string {
  return extractImei(text)[0] ?? text.trim();
}

/** The row's second line: the party, or what a deal without one is called. */
export function whoText(row: Pick<DealRow, "kind" | "who">): string {
  return row.who ?? (row.kind === "sale" ? T.retail : T.noSeller);
}

export interface DealListProps {
  kind: DealKind;
  openId: string | null;
  onNoRecords?: (none: boolean) => void;
}

export function DealList({ kind, openId, onNoRecords }: DealListProps) {
  const shop = useReadyShop();
  const [text, setText] = useState("");
  const [sort, setSort] = useState<DealSort>("newest");
  const searchBox = useRef<HTMLInputElement>(null);
  const q = useDebounced(text.trim());
  const query = useInfiniteQuery(dealListQuery(shop.shopId, { kind, q, sort }));
  const rows = query.data?.pages.flatMap((page) => page.deals) ?? [];
  const showBranch = shop.branchCount > 1;
  useReportNoRecords(q === "" && query.isSuccess && !query.isPlaceholderData && rows.length === 0, onNoRecords);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    setText(searchTerm(text));
  };

  return (
    <div className="ui-list dl-list">
      <ListSearch box={searchBox} label={T.search} value={text} onChange={setText} onKeyDown={onKeyDown} />
      <ListToolbar sort={<SortSelect label={T.sort} value={sort} onChange={setSort} options={sortOptions} />} />
      <ListRows
        query={query}
        count={rows.length}
        empty={<p className="muted ui-list-empty">{q !== "" ? T.noMatch : T.empty}</p>}
        texts={T}
      >
        {rows.map((row) => (
          <RowLink
            key={row.id}
            to={`/deals/${row.kind}/${row.id}`}
            className={cx("ui-row dl-row", row.id === openId && "ui-row-on", row.voidedAt && "dl-row-voided")}
            aria-current={row.id === openId ? "page" : undefined}
            data-deal={row.id}
          >
            <span className="dl-row-name">{row.device}</span>
            <span className="ui-row-price dl-row-price">{formatMoney(row.price)}</span>
            <span className="ui-row-foot">
              <span className="dl-row-who">{whoText(row)}</span>
              <FactChip icon={<ClockIcon />} label={shortDate(row.createdAt)} title={T.date} />
              {showBranch && row.branch && <FactChip icon={<ShopIcon />} label={row.branch} title={T.branch} />}
              {row.voidedAt && <Badge dot tone="red" label={T.voided} />}
            </span>
          </RowLink>
        ))}
      </ListRows>
    </div>
  );
}
