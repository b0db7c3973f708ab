// Voiding a sale or purchase, from the deal itself or from a device's history: a
// reason, then one request under one idempotency key per opening of the dialog.
import { useRef, useState, type FormEvent } from "react";
import { useIdempotencyKey } from "../data/idempotency";
import type { DealKind } from "../domain/vocabulary";
import { Dialog } from "../ui/Dialog";
import { Button, FormError, TextField } from "../ui/FormKit";
import { useVoidDeal, voidErrorText, voidReason, type DealLine } from "./api";
import { dealDetailTexts as T } from "./texts";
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
  const key = useIdempotencyKey();
  const voiding = useVoidDeal(shopId, key);
  // Two quick confirmations must not send twice: the pending flag only shows after a render.
  const running = useRef(false);
  const reason = voidReason(text);
  const title = T.voidAction[kind];
  const close = () => {
    if (!voiding.isPending && !running.current) onClose();
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!reason || running.current) return;
    running.current = true;
    voiding.mutate(
      { kind, id, reason },
      {
        onSuccess: onClose,
        onSettled: () => {
          running.current = false;
        },
      },
    );
  };

  return (
    <Dialog open title={title} onClose={close}>
      <form className="dl-form" onSubmit={submit}>
        <TextField label={T.reason} required maxLength={200} value={text} onChange={setText} data-autofocus />
        <FormError text={voiding.isError ? voidErrorText(voiding.error, lines) : null} />
        <div className="dl-form-actions">
          <Button kind="second" disabled={voiding.isPending} onClick={close}>
            {T.cancel}
          </Button>
          <Button kind="danger" type="submit" disabled={!reason || voiding.isPending}>
            {title}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
