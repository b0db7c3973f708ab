// Changes a device's prices, condition and note.
import { DialogActions } from "./DialogActions";
import { useState, type FormEvent } from "react";
import { errorMessage } from "../data/errors";
import { amountToInput, parseMoney } from "../domain/money";
import type { DeviceCondition } from "../domain/vocabulary";
import { Dialog } from "../ui/Dialog";
import { TextField } from "../ui/FormKit";
import { useUpdateItem, type Item, type ItemChange } from "./api";
import { ConditionChoice } from "./ConditionChoice";
import { editTexts } from "./texts";

/** A stored amount as the field shows it; 0 stays visible, so saving keeps it. */
const amountText = (amount: number | null) => (amount === 0 ? "0" : amountToInput(amount));

/** The change body, or null when an amount text cannot be read. */
export function itemChangeBody(
  listPrice: string,
  minPrice: string,
  condition: DeviceCondition | null,
  note: string,
): ItemChange | null {
  const read = (text: string): number | null | undefined =>
    text.trim() === "" ? null : (parseMoney(text) ?? undefined);
  const list = read(listPrice);
  const min = read(minPrice);
  if (list === undefined || min === undefined) return null;
  const body: ItemChange = { listPrice: list, minPrice: min, note: note.trim() === "" ? null : note.trim() };
  if (condition) body.condition = condition;
  return body;
}

export interface ItemEditDialogProps {
  shopId: string;
  item: Item;
  onClose: () => void;
}

/** Mount it to open it: each opening starts from the stored values. */
export function ItemEditDialog({ shopId, item, onClose }: ItemEditDialogProps) {
  const [listPrice, setListPrice] = useState(amountText(item.listPrice));
  const [minPrice, setMinPrice] = useState(amountText(item.minPrice));
  const [condition, setCondition] = useState<DeviceCondition | null>(item.condition);
  const [note, setNote] = useState(item.note ?? "");
  const [badAmount, setBadAmount] = useState(false);
  const update = useUpdateItem(shopId, item.id);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (update.isPending) return;
    const body = itemChangeBody(listPrice, minPrice, condition, note);
    if (!body) {
      setBadAmount(true);
      return;
    }
    update.mutate(body, { onSuccess: onClose });
  };

  return (
    <Dialog open wide title={editTexts.title} onClose={() => !update.isPending && onClose()}>
      <form className="st-form" onSubmit={submit}>
        <div className="st-pair">
          <TextField
            label={editTexts.listPrice}
            inputMode="decimal"
            value={listPrice}
            data-autofocus
            error={badAmount ? editTexts.badAmount : null}
            onChange={(text) => {
              setListPrice(text);
              setBadAmount(false);
            }}
          />
          <TextField
            label={editTexts.minPrice}
            inputMode="decimal"
            value={minPrice}
            onChange={(text) => {
              setMinPrice(text);
              setBadAmount(false);
            }}
          />
        </div>
        <p className="muted">{editTexts.minHint}</p>
        <ConditionChoice value={condition} onChange={setCondition} />
        <label className="ui-field-label">
          <span className="ui-field-caption">{editTexts.note}</span>
          <textarea
            className="ui-input st-note"
            maxLength={500}
            value={note}
            onChange={(e) => setNote(e.target.value)}
          />
        </label>
        <DialogActions
          error={update.isError ? errorMessage(update.error) : null}
          busy={update.isPending}
          canSave
          texts={editTexts}
          onCancel={onClose}
        />
      </form>
    </Dialog>
  );
}
