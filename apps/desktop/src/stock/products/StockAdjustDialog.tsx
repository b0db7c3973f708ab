// Corrects a product's count in one branch: a new shelf count or a signed difference.
import { DialogActions } from "../DialogActions";
import { useId, useState, type FormEvent } from "react";
import { useReadyShop } from "../../data/shop";
import {
  ADJUSTMENT_REASONS,
  stockReasonLabels,
  type StockAdjustmentMode,
  type StockReason,
} from "../../domain/vocabulary";
import { Dialog } from "../../ui/Dialog";
import { ChoiceGroup, TextField } from "../../ui/FormKit";
import { useStockSubmission } from "../../records/stock";
import { adjustStock, type StockLevel } from "./api";
import { adjustBranchOptions, adjustValueError, readAdjustValue, startingAdjustBranch } from "./productRules";
import { adjustTexts as T } from "./texts";

const modeOptions = [
  { value: "count", label: T.count },
  { value: "delta", label: T.delta },
] as const;
const reasonOptions = ADJUSTMENT_REASONS.map((value) => ({ value, label: stockReasonLabels[value] }));

export interface StockAdjustDialogProps {
  productId: string;
  levels: readonly StockLevel[];
  onClose: () => void;
}

/** Mount it to open it: each opening has its own idempotency key. */
export function StockAdjustDialog({ productId, levels, onClose }: StockAdjustDialogProps) {
  const shop = useReadyShop();
  const submission = useStockSubmission();
  const noteId = useId();
  const options = adjustBranchOptions(levels, shop.branches);
  const [branchId, setBranchId] = useState(() => startingAdjustBranch(options, levels, shop.branch?.id ?? null));
  const [mode, setMode] = useState<StockAdjustmentMode>("count");
  const [valueText, setValueText] = useState("");
  const [reason, setReason] = useState<StockReason>("count");
  const [note, setNote] = useState("");
  const saving = submission.pending;
  const error = submission.error;
  const value = readAdjustValue(valueText, mode);
  const current = levels.find((l) => l.branchId === branchId)?.qty ?? 0;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (value === null || !branchId) return;
    const trimmed = note.trim();
    const change = { branchId, mode, value, reason, ...(trimmed ? { note: trimmed } : {}) };
    void submission.submitStock(
      (idempotencyKey) => adjustStock(shop.shopId, productId, change, idempotencyKey),
      onClose,
    );
  };

  return (
    <Dialog open title={T.title} onClose={() => !saving && onClose()}>
      <form className="st-form" onSubmit={submit}>
        {options.length > 1 && (
          <ChoiceGroup
            label={T.branch}
            options={options.map((o) => ({ value: o.id, label: o.name }))}
            value={branchId}
            onChange={setBranchId}
          />
        )}
        {branchId && (
          <p className="muted pr-now">
            {T.now} {current} {T.units}
          </p>
        )}
        <ChoiceGroup
          options={modeOptions}
          value={mode}
          onChange={(next) => {
            setMode(next);
            setValueText("");
          }}
        />
        <TextField
          label={mode === "count" ? T.countLabel : T.deltaLabel}
          required
          inputMode="numeric"
          data-autofocus
          value={valueText}
          error={adjustValueError(valueText, mode)}
          onChange={setValueText}
        />
        <ChoiceGroup label={T.reason} options={reasonOptions} value={reason} onChange={setReason} />
        <div className="ui-field">
          <label className="ui-field-label" htmlFor={noteId}>
            <span className="ui-field-caption">{T.note}</span>
          </label>
          <input id={noteId} className="ui-input" value={note} onChange={(event) => setNote(event.target.value)} />
        </div>
        <DialogActions
          error={error}
          busy={saving}
          canSave={value !== null && !!branchId}
          texts={T}
          onCancel={onClose}
        />
      </form>
    </Dialog>
  );
}
