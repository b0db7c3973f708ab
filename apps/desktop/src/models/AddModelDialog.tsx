// Adds one of the shop's own models, from the model screen and from the model picker.
import { useId, useState, type FormEvent } from "react";
import { createPortal } from "react-dom";
import { errorMessage } from "../data/errors";
import { deviceCategoryLabels, MODEL_CATEGORY_ORDER, type DeviceCategory } from "../domain/vocabulary";
import { Dialog } from "../ui/Dialog";
import { Button, FormError, TextField } from "../ui/FormKit";
import { modelBody, useAddModel, type DeviceModel } from "./api";
import { modelFormTexts } from "./texts";

export interface AddModelDialogProps {
  shopId: string;
  initialName: string;
  onAdded: (model: DeviceModel) => void;
  onClose: () => void;
}

/** Mount it to open it: each opening starts from the initial name. */
export function AddModelDialog({ shopId, initialName, onAdded, onClose }: AddModelDialogProps) {
  const [category, setCategory] = useState<DeviceCategory>("phone");
  const [brand, setBrand] = useState("");
  const [name, setName] = useState(initialName);
  const adding = useAddModel(shopId);
  const typeId = useId();
  const body = modelBody(brand, name, category);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    // React passes a submit on to the forms around the portal; the calling form must not see it.
    event.stopPropagation();
    if (!body || adding.isPending) return;
    adding.mutate(body, { onSuccess: onAdded });
  };

  // Outside the page's DOM, so that the picker's own form never holds this one.
  return createPortal(
    <Dialog open onClose={() => !adding.isPending && onClose()} title={modelFormTexts.dialogTitle}>
      <form className="md-form" onSubmit={submit}>
        <div className="ui-field">
          <label className="ui-field-label" htmlFor={typeId}>
            <span className="ui-field-caption">{modelFormTexts.type}</span>
          </label>
          <select
            id={typeId}
            className="ui-input"
            value={category}
            onChange={(e) => setCategory(e.target.value as DeviceCategory)}
          >
            {MODEL_CATEGORY_ORDER.map((c) => (
              <option key={c} value={c}>
                {deviceCategoryLabels[c]}
              </option>
            ))}
          </select>
        </div>
        <TextField
          label={modelFormTexts.brand}
          required
          maxLength={40}
          value={brand}
          onChange={setBrand}
          data-autofocus
        />
        <TextField label={modelFormTexts.name} required maxLength={80} value={name} onChange={setName} />
        <FormError text={adding.isError ? errorMessage(adding.error) : null} />
        <div className="md-actions">
          <Button type="submit" disabled={!body || adding.isPending}>
            {modelFormTexts.addAction}
          </Button>
        </div>
      </form>
    </Dialog>,
    document.body,
  );
}
