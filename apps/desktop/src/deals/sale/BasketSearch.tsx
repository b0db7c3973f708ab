// The basket's search box: in-stock devices and products of the sale's branch by
// IMEI, serial number, barcode or name, with a drop-down and a scanner's Enter.
import { useInfiniteQuery } from "@tanstack/react-query";
import { useId, useRef, useState, type KeyboardEvent } from "react";
import { codeMessage, errorMessage } from "../../data/errors";
import { formatMoney } from "../../domain/money";
import { deviceConditionLabels } from "../../domain/vocabulary";
import { cx } from "../../ui/FormKit";
import { PhoneIcon } from "../../ui/icons";
import { onListboxKey } from "../../ui/listboxKeys";
import { useDebounced } from "../../ui/listTools";
import { FactChip } from "../../ui/pieces";
import { ScannerKeyFocus } from "../../ui/ScannerKeyFocus";
import {
  fetchProductPage,
  fetchStockPage,
  findProductByBarcode,
  productsQuery,
  stockQuery,
  type Item,
  type ProductListParams,
  type ProductRow,
  type StockParams,
} from "../../stock";
import { basketTexts as T } from "./texts";

export type SearchEntry = { kind: "device"; row: Item } | { kind: "product"; row: ProductRow };

/** How many of each list the drop-down shows: more products while nothing is typed. */
export function entryCounts(searching: boolean): { devices: number; products: number } {
  return searching ? { devices: 6, products: 6 } : { devices: 5, products: 8 };
}

export function dropDownEntries(
  devices: readonly Item[],
  products: readonly ProductRow[],
  searching: boolean,
): SearchEntry[] {
  const counts = entryCounts(searching);
  return [
    ...devices.slice(0, counts.devices).map((row) => ({ kind: "device" as const, row })),
    ...products.slice(0, counts.products).map((row) => ({ kind: "product" as const, row })),
  ];
}

export type EnterOutcome = { pick: SearchEntry } | { error: string } | null;

/**
 * Enter without a highlighted entry: an archived product's barcode stops with its
 * message; else exactly one in-stock device and no product with exactly this
 * barcode picks the device, exactly one such product and no device picks the
 * product. Only a drop-down that answers this very text (`shown`; null while it
 * still shows an earlier text's lists, as a scanner's Enter within the debounce
 * finds it) may pick its single entry; without one, a text that matched nothing
 * says so.
 */
export async function resolveEnter(
  shopId: string,
  branchId: string,
  term: string,
  shown: readonly SearchEntry[] | null,
): Promise<EnterOutcome> {
  const byCode = await findProductByBarcode(shopId, term);
  if (byCode?.archivedAt) return { error: codeMessage("product_archived") };
  const [devicePage, productPage] = await Promise.all([
    fetchStockPage(shopId, { text: term, filter: "stock", category: null, order: null, branchId }, 0),
    fetchProductPage(shopId, { q: term, inStock: true, branchId, archived: false, category: null, sort: null }, 0),
  ]);
  const exact = productPage.products.filter((p) => p.barcode === term);
  if (devicePage.items.length === 1 && exact.length === 0)
    return { pick: { kind: "device", row: devicePage.items[0] } };
  if (exact.length === 1 && devicePage.items.length === 0) return { pick: { kind: "product", row: exact[0] } };
  if (shown) return shown.length === 1 ? { pick: shown[0] } : null;
  return devicePage.items.length === 0 && productPage.products.length === 0 ? { error: T.noMatch } : null;
}

export interface BasketSearchProps {
  shopId: string;
  branchId: string;
  onDevice: (row: Item) => void;
  onProduct: (row: ProductRow) => void;
}

export function BasketSearch({ shopId, branchId, onDevice, onProduct }: BasketSearchProps) {
  const [text, setText] = useState("");
  const [opened, setOpened] = useState(false);
  const [focused, setFocused] = useState(true);
  const [highlight, setHighlight] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  const resolving = useRef(false);
  const box = useRef<HTMLInputElement>(null);
  const listId = useId();

  const q = useDebounced(text.trim());
  const searching = q !== "";
  const deviceParams: StockParams = { text: q, category: null, filter: "stock", order: "newest", branchId };
  const productParams: ProductListParams = {
    q,
    category: null,
    archived: false,
    sort: searching ? null : "popular",
    inStock: true,
    branchId,
  };
  const devices = useInfiniteQuery(stockQuery(shopId, deviceParams, branchId));
  const products = useInfiniteQuery(productsQuery(shopId, productParams));
  const deviceRows = devices.data?.pages[0]?.items ?? [];
  const productRows = products.data?.pages[0]?.products ?? [];
  const entries = dropDownEntries(deviceRows, productRows, searching);
  const answered = devices.isFetched && products.isFetched;
  // The lists answer the box only once both were fetched for its text as it stands,
  // not while a previous text's answers stand in during the debounce or the fetch.
  const answersBox =
    q === text.trim() &&
    devices.isSuccess &&
    products.isSuccess &&
    !devices.isPlaceholderData &&
    !products.isPlaceholderData;
  const shown = focused && (text !== "" || opened) && (entries.length > 0 || answered);
  const shownEntries = shown ? entries : [];

  const pick = (entry: SearchEntry) => {
    setText("");
    setHighlight(null);
    setError(null);
    setOpened(false);
    if (entry.kind === "device") onDevice(entry.row);
    else onProduct(entry.row);
  };

  const onEnter = async () => {
    if (highlight !== null && shownEntries[highlight]) {
      pick(shownEntries[highlight]);
      return;
    }
    const term = text.trim();
    if (term === "" || resolving.current) return;
    resolving.current = true;
    try {
      const outcome = await resolveEnter(shopId, branchId, term, answersBox ? shownEntries : null);
      if (outcome && "error" in outcome) setError(outcome.error);
      else if (outcome) pick(outcome.pick);
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      resolving.current = false;
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) =>
    onListboxKey(event, {
      count: entries.length,
      setHighlight,
      setOpened,
      setText,
      enter: () => void onEnter(),
      upToBox: true,
    });

  const deviceEntries = shownEntries.filter((e) => e.kind === "device");
  const productEntries = shownEntries.filter((e) => e.kind === "product");
  const optionId = (index: number) => `${listId}-${index}`;

  const entryView = (entry: SearchEntry, index: number) => (
    <div
      key={`${entry.kind}${entry.row.id}`}
      id={optionId(index)}
      role="option"
      aria-selected={highlight === index}
      className={cx("sl-entry", highlight === index && "sl-entry-on")}
      onMouseEnter={() => setHighlight(index)}
      onMouseDown={(event) => {
        event.preventDefault();
        if (event.button === 0) pick(entry);
      }}
    >
      {entry.kind === "device" ? <DeviceEntry row={entry.row} /> : <ProductEntry row={entry.row} />}
    </div>
  );

  return (
    <div className="sl-search">
      {/* A scan typed while nothing takes text lands in the basket, not nowhere. */}
      <ScannerKeyFocus search={box} />
      <input
        ref={box}
        className="ui-input"
        type="search"
        role="combobox"
        aria-label={T.search}
        aria-expanded={shown}
        aria-controls={listId}
        aria-activedescendant={highlight !== null && shown ? optionId(highlight) : undefined}
        autoFocus
        placeholder={T.search}
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          setHighlight(null);
          setError(null);
        }}
        onKeyDown={onKeyDown}
        onClick={() => setOpened(true)}
        onFocus={() => setFocused(true)}
        onBlur={() => {
          setFocused(false);
          setOpened(false);
        }}
      />
      {error && (
        <p className="sl-search-error" role="alert">
          {error}
        </p>
      )}
      {shown && (
        <div id={listId} role="listbox" className="sl-drop" onMouseDown={(e) => e.preventDefault()}>
          {deviceEntries.length > 0 && (
            <div role="group" aria-label={searching ? T.devicesFound : T.devicesRecent}>
              <div className="sl-drop-head" aria-hidden="true">
                {searching ? T.devicesFound : T.devicesRecent}
              </div>
              {deviceEntries.map((entry, i) => entryView(entry, i))}
            </div>
          )}
          {productEntries.length > 0 && (
            <div role="group" aria-label={searching ? T.productsFound : T.productsPopular}>
              <div className="sl-drop-head" aria-hidden="true">
                {searching ? T.productsFound : T.productsPopular}
              </div>
              {productEntries.map((entry, i) => entryView(entry, deviceEntries.length + i))}
            </div>
          )}
          {shownEntries.length === 0 && (
            <p className="muted sl-drop-empty">{searching ? T.noMatch : T.nothingToSell}</p>
          )}
        </div>
      )}
    </div>
  );
}

function DeviceEntry({ row }: { row: Item }) {
  return (
    <>
      <span className="sl-entry-name">{row.device}</span>
      {row.condition && (
        <FactChip
          icon={<PhoneIcon />}
          label={`${row.refurbished ? T.refurbished : ""}${deviceConditionLabels[row.condition]}`}
          title={T.condition}
          tone={row.condition === "faulty" ? "danger" : undefined}
        />
      )}
      <span className="sl-entry-price">{row.listPrice !== null ? formatMoney(row.listPrice) : ""}</span>
    </>
  );
}

function ProductEntry({ row }: { row: ProductRow }) {
  return (
    <>
      <span className="sl-entry-name">{row.name}</span>
      <span className="muted">
        {row.units} {T.units}
      </span>
      <span className="sl-entry-price">{formatMoney(row.listPrice)}</span>
    </>
  );
}
