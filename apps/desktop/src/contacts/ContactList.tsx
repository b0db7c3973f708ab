// The left pane: search (typed or scanned), the remembered order, and the rows.
import { keepPreviousData, useInfiniteQuery } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { Link, useNavigate } from "react-router-dom";
import { errorMessage } from "../data/errors";
import { formatPhone } from "../domain/phone";
import { CONTACT_SORTS, type ContactSort } from "../domain/vocabulary";
import { Button, cx } from "../ui/FormKit";
import { formStyles } from "../ui/formStyles";
import { useReportNoRecords } from "../ui/layout";
import { SortSelect, useDebounced } from "../ui/listTools";
import { ScannerKeyFocus } from "../ui/ScannerKeyFocus";
import { contactsQuery, type Contact } from "../records/contacts/api";
import {
  balanceText,
  balanceTone,
  newContactSearch,
  readContactSort,
  writeContactSort,
} from "../records/contacts/rules";
import { contactSortLabels, contactTexts } from "../records/contacts/texts";

const sortOptions = CONTACT_SORTS.map((value) => ({ value, label: contactSortLabels[value] }));

export interface ContactListProps {
  shopId: string;
  selectedId: string | null;
  /** While a form is open, typing elsewhere must not land in the search. */
  formOpen: boolean;
  onNoRecords?: (none: boolean) => void;
}

export function ContactList({ shopId, selectedId, formOpen, onNoRecords }: ContactListProps) {
  const navigate = useNavigate();
  const searchBox = useRef<HTMLInputElement>(null);
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<ContactSort>(readContactSort);
  const q = useDebounced(search.trim());
  const list = useInfiniteQuery({ ...contactsQuery(shopId, q, sort), placeholderData: keepPreviousData });
  const rows = list.data?.pages.flatMap((page) => page.contacts) ?? [];
  const stale = list.isPlaceholderData;
  useReportNoRecords(q === "" && list.isSuccess && !stale && rows.length === 0, onNoRecords);

  const chooseSort = (next: ContactSort) => {
    writeContactSort(next);
    setSort(next);
  };

  const openNew = () => navigate(`/contacts/new?${new URLSearchParams(newContactSearch(q))}`);

  return (
    <>
      <ScannerKeyFocus search={searchBox} disabled={formOpen} />
      <div className="ct-search-row">
        <input
          ref={searchBox}
          className={formStyles.search}
          type="search"
          aria-label={contactTexts.search}
          placeholder={contactTexts.search}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <SortSelect
          label={contactTexts.sort}
          value={sort}
          onChange={chooseSort}
          options={sortOptions}
          on={sort !== "nameAsc"}
        />
      </div>
      <div
        className={cx("ui-pane-rows", stale && "ui-rows-dim")}
        aria-busy={list.isFetching}
        data-testid="contact-rows"
      >
        {rows.map((row) => (
          <ContactRow key={row.id} row={row} selected={row.id === selectedId} />
        ))}
        {rows.length === 0 && list.isError && (
          <div className="ui-pane-empty">
            <span role="alert">{errorMessage(list.error)}</span>
            <Button kind="ghost" aria-label={contactTexts.reloadLabel} onClick={() => void list.refetch()}>
              {contactTexts.reload}
            </Button>
          </div>
        )}
        {rows.length === 0 && list.isSuccess && !stale && (
          <div className="ui-pane-empty">
            <span>{q ? contactTexts.noMatch : contactTexts.none}</span>
            {q && (
              <Button kind="second" onClick={openNew}>
                {contactTexts.newFromSearch(q)}
              </Button>
            )}
          </div>
        )}
        {list.hasNextPage && !stale && (
          <Button kind="ghost" disabled={list.isFetchingNextPage} onClick={() => void list.fetchNextPage()}>
            {contactTexts.more}
          </Button>
        )}
      </div>
    </>
  );
}

function ContactRow({ row, selected }: { row: Contact; selected: boolean }) {
  const tone = balanceTone(row.balance);
  return (
    <Link
      to={`/contacts/${row.id}`}
      className={cx("ui-row ui-row-flat ct-row", selected && "ui-row-on")}
      aria-current={selected ? "page" : undefined}
    >
      <span className="ct-row-top">
        <span className="ct-row-name">{row.name}</span>
        {tone && <span className={`ct-${tone}`}>{balanceText(row.balance)}</span>}
      </span>
      <span className="ct-row-bottom">
        <span>{row.phone ? formatPhone(row.phone) : ""}</span>
        {row.repairCount > 0 && <span>{contactTexts.repairCount(row.repairCount)}</span>}
      </span>
    </Link>
  );
}
