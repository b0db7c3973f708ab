// Voiding a sale or purchase, from the deal itself or from a device's history: a
// reason, then one request under one idempotency key per opening of the dialog.
import { useQueryClient } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { useSubmission } from "../../data/idempotency";
import { refreshAfterStockChange } from "../stock";
import type { DealKind } from "../../domain/vocabulary";
import { Dialog } from "../../ui/Dialog";
import { Button, FormError, TextField } from "../../ui/FormKit";
import { noteFirstRecorded } from "../../ui/toasts";
import { useVoidDeal, voidErrorText, voidReason, type DealLine } from "./api";
import { voidDealTexts as T } from "./texts";
import "./deals.css";

/** Mounted per opening: a new reason, error and idempotency key each time. */
export function VoidDealDialog({
  shopId,
  kind,
  id,
  lines = [],
  onClose,
}: {
  shopId: string;
  kind: DealKind;
  id: string;
  /** The deal's lines, to name the product a refused purchase void is short of. */
  lines?: readonly DealLine[];
  onClose: () => void;
}) {
  const [text, setText] = useState("");
  const queryClient = useQueryClient();
  const submission = useSubmission({
    refresh: () => refreshAfterStockChange(queryClient),
    failureText: (error) => voidErrorText(error, lines),
  });
  const voiding = useVoidDeal(shopId, submission.key);
  const reason = voidReason(text);
  const title = T.voidAction[kind];
  const close = () => {
    if (!submission.pending) onClose();
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!reason) return;
    void submission.submit(
      () => voiding.mutateAsync({ kind, id, reason }),
      (_answer, way) => {
        noteFirstRecorded(way);
        onClose();
      },
    );
  };

  return (
    <Dialog open title={title} onClose={close}>
      <form className="dl-form" onSubmit={submit}>
        <TextField label={T.reason} required maxLength={200} value={text} onChange={setText} data-autofocus />
        <FormError text={submission.error} />
        <div className="dl-form-actions">
          <Button kind="second" disabled={submission.pending} onClick={close}>
            {T.cancel}
          </Button>
          <Button kind="danger" type="submit" disabled={!reason || submission.pending}>
            {title}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
