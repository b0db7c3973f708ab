// Creates a product (with its opening stock in the open branches) or changes one.
import { DialogActions } from "../DialogActions";
import { useId, useState, type FormEvent } from "react";
import { useReadyShop } from "../../data/shop";
import { amountToInput } from "../../domain/money";
import { productCategoryLabels, sortProductCategories, type ProductCategory } from "../../domain/vocabulary";
import { Dialog } from "../../ui/Dialog";
import { TextField } from "../../ui/FormKit";
import { formStyles } from "../../ui/formStyles";
import { useStockSubmission } from "../../records/stock";
import { createProduct, updateProduct, type Product } from "./api";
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
  const submission = useStockSubmission<Product>();
  const categoryId = useId();
  const descriptionId = useId();
  const [input, setInput] = useState(() => startingInput(product, initial));
  const [inputError, setInputError] = useState<string | null>(null);
  const saving = submission.pending;
  const error = inputError ?? submission.error;
  const creating = !product;
  const opening = creating ? openingBranches(shop.branches, shop.branch) : [];
  const set = (patch: Partial<ProductFormInput>) => setInput((old) => ({ ...old, ...patch }));

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (saving || input.name.trim() === "") return;
    setInputError(null);
    submission.clearError();
    const result = readProductForm(input, opening);
    if ("error" in result) {
      setInputError(result.error);
      return;
    }
    const opened = result.opening.length > 0 ? { opening: result.opening } : {};
    void submission.submitStock(
      (idempotencyKey) =>
        product
          ? updateProduct(shop.shopId, product.id, result.fields)
          : createProduct(shop.shopId, { ...result.fields, ...opened }, idempotencyKey),
      onSaved,
    );
  };

  return (
    <Dialog open wide title={creating ? T.newTitle : T.editTitle} onClose={() => !saving && onClose()}>
      <form className="st-form" onSubmit={submit}>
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
        <DialogActions error={error} busy={saving} canSave={input.name.trim() !== ""} texts={T} onCancel={onClose} />
      </form>
    </Dialog>
  );
}
