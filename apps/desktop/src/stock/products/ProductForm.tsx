// Creates a product (with its opening stock in the open branches) or changes one.
import { useQueryClient } from "@tanstack/react-query";
import { useId, useRef, useState, type FormEvent } from "react";
import { errorMessage } from "../../data/errors";
import { useIdempotencyKey } from "../../data/idempotency";
import { useReadyShop } from "../../data/shop";
import { amountToInput } from "../../domain/money";
import { productCategoryLabels, sortProductCategories, type ProductCategory } from "../../domain/vocabulary";
import { Dialog } from "../../ui/Dialog";
import { Button, FormError, TextField } from "../../ui/FormKit";
import { formStyles } from "../../ui/formStyles";
import { refreshAfterStockChange } from "../api";
import { createProduct, refreshAfterUnknownOutcome, updateProduct, type Product } from "./api";
import { openingBranches, readProductForm, type ProductFormInput } from "./productRules";
import { productFormTexts as T } from "./texts";

const categoryOrder = sortProductCategories();

export interface ProductFormProps {
  /** The product to change; without it the form creates one. */
  product?: Product;
  initial?: { name?: string; barcode?: string };
  onClose: () => void;
  onSaved: (product: Product) => void;
}

function startingInput(product: Product | undefined, initial: ProductFormProps["initial"]): ProductFormInput {
  return {
    name: product?.name ?? initial?.name ?? "",
    barcode: product?.barcode ?? initial?.barcode ?? "",
    category: product?.category ?? "other",
    listPrice: amountToInput(product?.listPrice),
    minPrice: amountToInput(product?.minPrice),
    description: product?.description ?? "",
    quantities: {},
    unitCost: "",
  };
}

/** Mount it to open it: each opening starts afresh with its own idempotency key. */
export function ProductForm({ product, initial, onClose, onSaved }: ProductFormProps) {
  const shop = useReadyShop();
  const queryClient = useQueryClient();
  const idempotencyKey = useIdempotencyKey();
  const categoryId = useId();
  const descriptionId = useId();
  const [input, setInput] = useState(() => startingInput(product, initial));
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  // Set before the first await: a second Enter in the same moment finds it taken.
  const inFlight = useRef(false);
  const creating = !product;
  const opening = creating ? openingBranches(shop.branches, shop.branch) : [];
  const set = (patch: Partial<ProductFormInput>) => setInput((old) => ({ ...old, ...patch }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (inFlight.current || input.name.trim() === "") return;
    setError(null);
    const result = readProductForm(input, opening);
    if ("error" in result) {
      setError(result.error);
      return;
    }
    inFlight.current = true;
    setSaving(true);
    try {
      const saved = product
        ? await updateProduct(shop.shopId, product.id, result.fields)
        : await createProduct(
            shop.shopId,
            { ...result.fields, ...(result.opening.length > 0 ? { opening: result.opening } : {}) },
            idempotencyKey,
          );
      await refreshAfterStockChange(queryClient);
      onSaved(saved);
    } catch (failure) {
      setError(errorMessage(failure));
      void refreshAfterUnknownOutcome(queryClient, failure);
    } finally {
      inFlight.current = false;
      setSaving(false);
    }
  };

  return (
    <Dialog open wide title={creating ? T.newTitle : T.editTitle} onClose={() => !saving && onClose()}>
      <form className="st-form" onSubmit={(event) => void submit(event)}>
        <TextField
          label={T.name}
          required
          maxLength={120}
          value={input.name}
          data-autofocus
          onChange={(name) => set({ name })}
        />
        <div className="st-pair">
          <TextField label={T.barcode} mono value={input.barcode} onChange={(barcode) => set({ barcode })} />
          <div className="ui-field">
            <label className="ui-field-label" htmlFor={categoryId}>
              <span className="ui-field-caption">{T.category}</span>
            </label>
            <select
              id={categoryId}
              className={`ui-input ${formStyles.selectField}`}
              value={input.category}
              onChange={(event) => set({ category: event.target.value as ProductCategory })}
            >
              {categoryOrder.map((code) => (
                <option key={code} value={code}>
                  {productCategoryLabels[code]}
                </option>
              ))}
            </select>
          </div>
        </div>
        <div className="st-pair">
          <TextField
            label={T.listPrice}
            required
            inputMode="decimal"
            value={input.listPrice}
            onChange={(listPrice) => set({ listPrice })}
          />
          <TextField
            label={T.minPrice}
            inputMode="decimal"
            value={input.minPrice}
            onChange={(minPrice) => set({ minPrice })}
          />
        </div>
        <p className={formStyles.hint}>{T.minHint}</p>
        <div className="ui-field">
          <label className="ui-field-label" htmlFor={descriptionId}>
            <span className="ui-field-caption">{T.description}</span>
          </label>
          <textarea
            id={descriptionId}
            className={`ui-input ${formStyles.textareaField}`}
            maxLength={500}
            rows={2}
            value={input.description}
            onChange={(event) => set({ description: event.target.value })}
          />
        </div>
        {creating && (
          <fieldset className="pr-opening">
            <legend>{T.opening}</legend>
            <div className="pr-opening-grid">
              {opening.map((branch) => (
                <TextField
                  key={branch.id}
                  label={opening.length > 1 ? `${T.quantity} · ${branch.name}` : T.quantity}
                  inputMode="numeric"
                  value={input.quantities[branch.id] ?? ""}
                  onChange={(text) =>
                    set({ quantities: { ...input.quantities, [branch.id]: text.replace(/\D/g, "") } })
                  }
                />
              ))}
              <TextField
                label={T.unitCost}
                inputMode="decimal"
                value={input.unitCost}
                onChange={(unitCost) => set({ unitCost })}
              />
            </div>
          </fieldset>
        )}
        <FormError text={error} />
        <div className="st-actions">
          <Button kind="second" disabled={saving} onClick={() => !saving && onClose()}>
            {T.cancel}
          </Button>
          <Button type="submit" disabled={saving || input.name.trim() === ""}>
            {T.save}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
