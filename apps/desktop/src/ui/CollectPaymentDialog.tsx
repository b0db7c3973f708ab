// Records one payment: amount, method and, when several are open, the till's branch.
import { useState, type FormEvent } from "react";
import { useSubmission } from "../data/idempotency";
import { amountToInput, parseMoney } from "../domain/money";
import { PAYMENT_METHODS, paymentMethodLabels, type PaymentMethod } from "../domain/vocabulary";
import { Dialog } from "./Dialog";
import { Button, ChoiceGroup, FormError, TextField } from "./FormKit";
import { formStyles } from "./formStyles";
import type { PaymentNow } from "./payment";
import { paymentTexts } from "./texts";
import { noteFirstRecorded } from "./toasts";

export interface TillBranch {
  id: string;
  name: string;
}

export interface CollectPaymentDialogProps {
  open: boolean;
  title?: string;
  /** Kuruş the amount field is prefilled with. */
  suggested?: number | null;
  /** Branches whose till may take the money; none or one asks nothing. */
  branches?: readonly TillBranch[] | null;
  onClose: () => void;
  /** Sends the payment under the opening's key; the dialog closes when it succeeds. */
  onSubmit: (payment: PaymentNow, idempotencyKey: string, branchId: string | null) => Promise<unknown>;
  /** Reads again what a payment changes, after an answer that leaves it unknown whether it was booked. */
  refresh: () => Promise<unknown>;
}

const methodOptions = PAYMENT_METHODS.map((method) => ({ value: method, label: paymentMethodLabels[method] }));

export function CollectPaymentDialog(props: CollectPaymentDialogProps) {
  return props.open ? <CollectPaymentOpening {...props} /> : null;
}

/** Mounted each time the dialog opens, so each opening makes its own idempotency key. */
function CollectPaymentOpening({
  title = paymentTexts.collectTitle,
  suggested,
  branches,
  onClose,
  onSubmit,
  refresh,
}: CollectPaymentDialogProps) {
  const submission = useSubmission({ refresh });
  const pending = submission.pending;
  const [amountText, setAmountText] = useState(() => amountToInput(suggested));
  const [amountError, setAmountError] = useState<string | null>(null);
  const [method, setMethod] = useState<PaymentMethod>("cash");
  const tills = branches ?? [];
  const [branchId, setBranchId] = useState<string | null>(() => (tills.length === 1 ? tills[0].id : null));
  const mustPickBranch = tills.length > 0 && branchId === null;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (pending || mustPickBranch) return;
    const amount = parseMoney(amountText);
    if (!amount) {
      setAmountError(paymentTexts.invalidAmount);
      return;
    }
    void submission.submit(
      (key) => onSubmit({ amount, method }, key, branchId),
      (_answer, way) => {
        noteFirstRecorded(way);
        onClose();
      },
    );
  };

  return (
    <Dialog open onClose={() => !pending && onClose()} title={title}>
      <form className={formStyles.stack} onSubmit={submit} noValidate>
        <TextField
          label={paymentTexts.amount}
          required
          data-autofocus
          inputMode="decimal"
          value={amountText}
          error={amountError}
          onChange={(text) => {
            setAmountText(text);
            setAmountError(null);
          }}
        />
        <ChoiceGroup label={paymentTexts.method} options={methodOptions} value={method} onChange={setMethod} />
        {tills.length > 1 && (
          <ChoiceGroup
            label={paymentTexts.whichTill}
            options={tills.map((branch) => ({ value: branch.id, label: branch.name }))}
            value={branchId}
            onChange={setBranchId}
          />
        )}
        <FormError text={submission.error} />
        <Button type="submit" disabled={pending || mustPickBranch}>
          {title}
        </Button>
      </form>
    </Dialog>
  );
}
