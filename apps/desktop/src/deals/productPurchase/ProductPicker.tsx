// Finds a product to buy in: by name or scanned barcode, the low-stock ones first,
// or a new product created on the spot.
import { useInfiniteQuery } from "@tanstack/react-query";
import { useId, useState, type KeyboardEvent } from "react";
import { codeMessage, errorMessage } from "../../data/errors";
import { formStyles } from "../../ui/formStyles";
import { onListboxKey } from "../../ui/listboxKeys";
import { useDebounced } from "../../ui/listTools";
import { findProductByBarcode, ProductForm, productsQuery, type Product, type ProductRow } from "../../stock";
import { productPickerTexts as T } from "./texts";

export type PickerProduct = Product | ProductRow;

const isBarcodeLookup = (text: string) => text.length >= 4 && !/\s/.test(text);
const looksLikeBarcode = (text: string) => /^\d{6,}$/.test(text);

export interface ProductPickerProps {
  shopId: string;
  onPick: (product: PickerProduct) => void;
}

export function ProductPicker({ shopId, onPick }: ProductPickerProps) {
  const listId = useId();
  const [text, setText] = useState("");
  const [opened, setOpened] = useState(false);
  const [highlight, setHighlight] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState<{ name?: string; barcode?: string } | null>(null);
  const [looking, setLooking] = useState(false);
  const term = text.trim();
  const search = useDebounced(term);
  const query = useInfiniteQuery(
    productsQuery(shopId, {
      q: search,
      sort: search === "" ? "lowStock" : null,
      category: null,
      archived: false,
      inStock: false,
      branchId: null,
    }),
  );
  const found = (query.data?.pages[0]?.products ?? []).slice(0, search === "" ? 10 : 8);
  const showEmpty = query.isSuccess && !query.isPlaceholderData && found.length === 0;
  const shown = term !== "" || opened;
  // The last entry is always the new product.
  const entryCount = found.length + 1;

  const pick = (product: PickerProduct) => {
    setText("");
    setHighlight(null);
    setError(null);
    setOpened(false);
    onPick(product);
  };

  const openNew = () => setCreating(looksLikeBarcode(term) ? { barcode: term } : { name: term });

  const choose = (index: number) => {
    if (index < found.length) pick(found[index]);
    else openNew();
  };

  const lookUp = async () => {
    if (!isBarcodeLookup(term) || looking) return;
    setLooking(true);
    try {
      const product = await findProductByBarcode(shopId, term);
      if (product?.archivedAt) setError(codeMessage("product_archived"));
      else if (product) pick(product);
      else if (looksLikeBarcode(term)) setCreating({ barcode: term });
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setLooking(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) =>
    onListboxKey(event, {
      count: entryCount,
      setHighlight,
      setOpened,
      setText,
      enter: () => {
        if (highlight !== null && shown) choose(highlight);
        else void lookUp();
      },
    });

  return (
    <div className="pp-picker">
      <input
        className={`ui-input ${formStyles.search}`}
        type="search"
        autoFocus
        role="combobox"
        aria-expanded={shown}
        aria-controls={listId}
        aria-label={T.search}
        aria-invalid={error ? true : undefined}
        placeholder={T.search}
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          setHighlight(null);
          setError(null);
        }}
        onClick={() => setOpened(true)}
        onBlur={() => {
          setOpened(false);
          setHighlight(null);
        }}
        onKeyDown={onKeyDown}
      />
      {error && (
        <p className="ui-field-error" role="alert">
          {error}
        </p>
      )}
      {shown && (
        <div className="pp-drop">
          {search === "" && <div className="pp-drop-head">{T.lowStockFirst}</div>}
          <ul id={listId} role="listbox" className={formStyles.results} aria-busy={query.isFetching}>
            {found.map((product, index) => (
              <li
                key={product.id}
                role="option"
                aria-selected={highlight === index}
                className="pp-entry"
                onMouseEnter={() => setHighlight(index)}
                // A press must not take the focus from the box before the pick.
                onMouseDown={(event) => {
                  event.preventDefault();
                  if (event.button === 0) choose(index);
                }}
              >
                <span>{product.name}</span>
                <span className="muted">
                  {product.units} {T.units}
                </span>
              </li>
            ))}
            {showEmpty && (
              <li role="presentation" className="pp-empty" onMouseDown={(event) => event.preventDefault()}>
                {T.noMatch}
              </li>
            )}
            <li
              role="option"
              aria-selected={highlight === found.length}
              className="pp-entry pp-entry-new"
              onMouseEnter={() => setHighlight(found.length)}
              onMouseDown={(event) => {
                event.preventDefault();
                if (event.button === 0) choose(found.length);
              }}
            >
              {T.newPrefix}
              {term !== "" ? `"${term}" ${T.newNamed}` : T.newProduct}
            </li>
          </ul>
        </div>
      )}
      {creating && (
        <ProductForm
          initial={creating}
          onClose={() => setCreating(null)}
          onSaved={(product) => {
            setCreating(null);
            pick(product);
          }}
        />
      )}
    </div>
  );
}
