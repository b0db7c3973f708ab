// The product list of the stock screen: search (also by scanned barcode), order,
// status and category, the new-product entry, kept while products open on the right.
import { useInfiniteQuery } from "@tanstack/react-query";
import { useRef, useState, type KeyboardEvent } from "react";
import { useNavigate, useParams } from "react-router-dom";
import { useReadyShop } from "../../data/shop";
import { formatMoney } from "../../domain/money";
import {
  PRODUCT_CATEGORIES,
  PRODUCT_SORTS,
  productCategoryLabel,
  type ProductCategory,
  type ProductSort,
} from "../../domain/vocabulary";
import { Button, cx } from "../../ui/FormKit";
import { ListRows, ListSearch, useReportNoRecords } from "../../ui/layout";
import { ListToolbar, SortSelect, useDebounced } from "../../ui/listTools";
import { Badge } from "../../ui/pieces";
import { RowLink } from "../../ui/RowLink";
import { findProductByBarcode, productsQuery, type ProductListParams } from "./api";
import { isBarcodeLookup, newProductInitial } from "./productRules";
import { productListTexts as T, productSortLabels } from "./texts";

const sortOptions = PRODUCT_SORTS.map((value) => ({ value, label: productSortLabels[value] }));
const statusOptions = [
  { value: "active", label: T.active },
  { value: "archived", label: T.archivedView },
] as const;

const isCategory = (value: string): value is ProductCategory =>
  (PRODUCT_CATEGORIES as readonly string[]).includes(value);

/** "+ Yeni ürün", or with a search that found nothing, `+ "<search>" adıyla yeni ürün`. */
export function newProductLabel(search: string, emptyAnswer: boolean): string {
  return search !== "" && emptyAnswer ? `${T.newPrefix}"${search}" ${T.newNamed}` : `${T.newPrefix}${T.newProduct}`;
}

export interface ProductListProps {
  onNew: (initial: { barcode: string } | { name: string }) => void;
  onNoRecords?: (none: boolean) => void;
}

export function ProductList({ onNew, onNoRecords }: ProductListProps) {
  const shop = useReadyShop();
  const navigate = useNavigate();
  const { mode: openId } = useParams();
  const [text, setText] = useState("");
  const [sort, setSort] = useState<ProductSort>("nameAsc");
  const [archived, setArchived] = useState(false);
  const [category, setCategory] = useState<ProductCategory | null>(null);
  const [looking, setLooking] = useState(false);
  const searchBox = useRef<HTMLInputElement>(null);
  const search = useDebounced(text.trim());
  const params: ProductListParams = { q: search, category, archived, sort, inStock: false, branchId: null };
  const query = useInfiniteQuery(productsQuery(shop.shopId, params));
  const rows = query.data?.pages.flatMap((page) => page.products) ?? [];
  const categories = (query.data?.pages[0]?.categories ?? []).filter(isCategory);
  const settled = query.isSuccess && !query.isPlaceholderData;
  useReportNoRecords(settled && search === "" && !archived && category === null && rows.length === 0, onNoRecords);
  const filtered = search !== "" || category !== null || archived;

  const onKeyDown = async (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    const term = text.trim();
    if (!isBarcodeLookup(term) || looking) return;
    setLooking(true);
    try {
      const found = await findProductByBarcode(shop.shopId, term);
      if (found) {
        setText("");
        navigate(`/stock/products/${found.id}`);
      }
    } catch {
      // A failed lookup leaves the ordinary search results in place.
    } finally {
      setLooking(false);
    }
  };

  const clearFilters = () => {
    setText("");
    setCategory(null);
    setArchived(false);
  };

  const emptyText = search !== "" || category !== null ? T.noMatch : archived ? T.noArchived : T.empty;

  return (
    <div className="ui-list">
      <ListSearch
        box={searchBox}
        label={T.search}
        value={text}
        onChange={setText}
        onKeyDown={(e) => void onKeyDown(e)}
      />
      <ListToolbar sort={<SortSelect label={T.sort} value={sort} onChange={setSort} options={sortOptions} />}>
        <SortSelect
          label={T.status}
          value={archived ? "archived" : "active"}
          on={archived}
          onChange={(value) => setArchived(value === "archived")}
          options={statusOptions}
        />
        <SortSelect<string>
          label={T.category}
          value={category ?? ""}
          on={category !== null}
          onChange={(value) => setCategory(value !== "" && isCategory(value) ? value : null)}
          options={[
            { value: "", label: T.allCategories },
            ...categories.map((c) => ({ value: c, label: productCategoryLabel(c) })),
          ]}
        />
      </ListToolbar>
      {!archived && (
        <Button kind="second" className="pr-new" onClick={() => onNew(newProductInitial(search))}>
          {newProductLabel(search, settled && rows.length === 0)}
        </Button>
      )}
      <ListRows
        query={query}
        count={rows.length}
        busy={looking}
        empty={
          <>
            <p className="muted ui-list-empty">{emptyText}</p>
            {filtered && (
              <Button kind="second" onClick={clearFilters}>
                {T.clearFilters}
              </Button>
            )}
          </>
        }
        texts={T}
      >
        {rows.map((row) => (
          <RowLink
            key={row.id}
            to={`/stock/products/${row.id}`}
            className={cx("ui-row st-row", row.id === openId && "ui-row-on")}
            aria-current={row.id === openId ? "page" : undefined}
          >
            <span className="st-row-name">{row.name}</span>
            <span className="ui-row-price">{formatMoney(row.listPrice)}</span>
            <span className="ui-row-foot">
              <span className="muted">{productCategoryLabel(row.category)}</span>
              {row.archivedAt && <Badge dot tone="gray" label={T.archived} />}
              <span className="ui-spacer" />
              {row.units > 0 ? (
                <Badge tone="blue" label={`${row.units} ${T.units}`} />
              ) : (
                <Badge tone="orange" label={T.outOfStock} />
              )}
            </span>
          </RowLink>
        ))}
      </ListRows>
    </div>
  );
}
