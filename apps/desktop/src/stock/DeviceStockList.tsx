// The device list of the stock screen: search (also by scanned label), status,
// category and order, kept while devices open on the right.
import { useQuery } from "@tanstack/react-query";
import { useRef, useState, type KeyboardEvent } from "react";
import { useNavigate } from "react-router-dom";
import { useReadyShop } from "../data/shop";
import { extractImei } from "../domain/identifiers";
import { formatMoney } from "../domain/money";
import {
  deviceCategoryLabels,
  DEVICE_STOCK_FILTERS,
  DEVICE_STOCK_SORTS,
  type DeviceCategory,
} from "../domain/vocabulary";
import { modelCategoriesQuery } from "../models";
import { Button, cx } from "../ui/FormKit";
import { ListRows, ListSearch, useReportNoRecords } from "../ui/layout";
import { ListToolbar, SortSelect, useDebounced } from "../ui/listTools";
import { Badge } from "../ui/pieces";
import { RowLink } from "../ui/RowLink";
import { fetchStockPage, useStock, type StockFilter, type StockParams, type StockSort } from "./api";
import { DeviceFacts } from "./DeviceFacts";
import { ownershipLabels, stockFilterLabels, stockSortLabels, stockTexts } from "./texts";

const sortOptions = DEVICE_STOCK_SORTS.map((value) => ({ value, label: stockSortLabels[value] }));
const filterOptions = DEVICE_STOCK_FILTERS.map((value) => ({ value, label: stockFilterLabels[value] }));

/** The order sent: none for the SIM filter with the default order, so the server lists by days left. */
export function sentOrder(filter: StockFilter, order: StockSort): StockSort | null {
  return filter === "sim" && order === "newest" ? null : order;
}

/** The term a scan or typed text looks up: its first IMEI, else the trimmed text. */
export function scanTerm(text: string): string {
  return extractImei(text)[0] ?? text.trim();
}

export function DeviceStockList({
  openId,
  onNoRecords,
}: {
  openId: string | null;
  onNoRecords?: (none: boolean) => void;
}) {
  const shop = useReadyShop();
  const navigate = useNavigate();
  const [text, setText] = useState("");
  const [filter, setFilter] = useState<StockFilter>("stock");
  const [category, setCategory] = useState<DeviceCategory | null>(null);
  const [order, setOrder] = useState<StockSort>("newest");
  const [scanning, setScanning] = useState(false);
  const searchBox = useRef<HTMLInputElement>(null);
  const search = useDebounced(text.trim());
  const params: StockParams = { text: search, category, filter, order: sentOrder(filter, order) };
  const query = useStock(shop.shopId, params, shop.branch?.id ?? null);
  const categories = useQuery(modelCategoriesQuery(shop.shopId));
  const rows = query.data?.pages.flatMap((page) => page.items) ?? [];
  const showBranch = shop.branchCount > 1 && shop.branch === null;
  const branchName = (id: string | null) => shop.branches.find((b) => b.id === id)?.name ?? null;
  const filtered = search !== "" || filter !== "stock" || category !== null;
  useReportNoRecords(!filtered && query.isSuccess && !query.isPlaceholderData && rows.length === 0, onNoRecords);

  const onKeyDown = async (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    const term = scanTerm(text);
    if (term === "" || scanning) return;
    setScanning(true);
    try {
      const page = await fetchStockPage(shop.shopId, { text: term, filter: "all", category: null, order: null }, 0);
      if (page.items.length === 1) {
        setText("");
        navigate(`/stock/devices/${page.items[0].id}`);
      } else {
        setText(term);
      }
    } catch {
      setText(term);
    } finally {
      setScanning(false);
    }
  };

  const clearFilters = () => {
    setText("");
    setFilter("stock");
    setCategory(null);
  };

  return (
    <div className="ui-list">
      <ListSearch
        box={searchBox}
        label={stockTexts.search}
        value={text}
        onChange={setText}
        onKeyDown={(e) => void onKeyDown(e)}
      />
      <ListToolbar
        sort={<SortSelect label={stockTexts.sort} value={order} onChange={setOrder} options={sortOptions} />}
      >
        <SortSelect
          label={stockTexts.status}
          value={filter}
          onChange={setFilter}
          options={filterOptions}
          on={filter !== "stock"}
        />
        <SortSelect<string>
          label={stockTexts.category}
          value={category ?? ""}
          on={category !== null}
          onChange={(value) => setCategory(value === "" ? null : (value as DeviceCategory))}
          options={[
            { value: "", label: stockTexts.allCategories },
            ...(categories.data ?? []).map((c) => ({ value: c, label: deviceCategoryLabels[c] })),
          ]}
        />
      </ListToolbar>
      <ListRows
        query={query}
        count={rows.length}
        busy={scanning}
        empty={
          filtered ? (
            <div className="ui-list-empty">
              <p className="muted">{stockTexts.noMatch}</p>
              <Button kind="second" onClick={clearFilters}>
                {stockTexts.clearFilters}
              </Button>
            </div>
          ) : (
            <p className="muted ui-list-empty">{stockTexts.empty}</p>
          )
        }
        texts={stockTexts}
      >
        {rows.map((item) => (
          <RowLink
            key={item.id}
            to={`/stock/devices/${item.id}`}
            className={cx("ui-row st-row", item.id === openId && "ui-row-on")}
            aria-current={item.id === openId ? "page" : undefined}
          >
            <span className="st-row-name">{item.device}</span>
            <span className="ui-row-price">{item.listPrice !== null ? formatMoney(item.listPrice) : ""}</span>
            <span className="ui-row-foot">
              <DeviceFacts
                compact
                condition={item.condition}
                refurbished={item.refurbished}
                origin={item.origin}
                branchName={showBranch ? branchName(item.branchId) : null}
              />
              {item.ownership !== "stock" && (
                <Badge
                  dot
                  tone={item.ownership === "sold" ? "green" : "gray"}
                  label={ownershipLabels[item.ownership]}
                />
              )}
            </span>
          </RowLink>
        ))}
      </ListRows>
    </div>
  );
}
