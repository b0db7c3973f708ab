// Buying counted products into one branch's stock: the products with quantities and
// unit costs, an optional seller, and the payment; the unpaid rest goes on the
// seller's account. The branch may change at any time and the lines stay.
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { flushSync } from "react-dom";
import { useNavigate } from "react-router-dom";
import { CustomerPicker, type ContactSummary } from "../../records/contacts/CustomerPicker";
import { useBranchChoice } from "../../data/branchChoice";
import { useSubmission } from "../../data/idempotency";
import { noteFirstRecorded } from "../../ui/toasts";
import { useReadyShop } from "../../data/shop";
import { formatMoney } from "../../domain/money";
import { refreshAfterStockChange } from "../../records/stock";
import { BranchBar, branchSummaryLines } from "../../ui/BranchBar";
import { Button, cx } from "../../ui/FormKit";
import { formStyles } from "../../ui/formStyles";
import { PaymentChoice } from "../../ui/PaymentChoice";
import { initialPaymentChoice, type PaymentChoiceState } from "../../ui/payment";
import { KeyValue } from "../../ui/pieces";
import { Step, StepLayout, StepList, StepPage, StepSummary } from "../../ui/StepForm";
import { UnsavedChangesGuard } from "../../ui/UnsavedChangesGuard";
import { createProductPurchase } from "../../records/deals/api";
import { ProductPicker } from "./ProductPicker";
import {
  addPurchaseProduct,
  canSavePurchase,
  costInvalid,
  lineAmount,
  lineCost,
  lineQuantity,
  purchaseNote,
  purchaseState,
  purchaseStepStates,
  purchaseSummaryLines,
  type PurchaseLine,
} from "./purchaseLines";
import { productPurchaseTexts as T } from "./texts";
import "./productPurchase.css";

function LineRow({
  line,
  onChange,
  onRemove,
}: {
  line: PurchaseLine;
  onChange: (line: PurchaseLine) => void;
  onRemove: () => void;
}) {
  const qty = lineQuantity(line) ?? 0;
  const amount = lineAmount(line);
  const badCost = lineCost(line) === null;
  return (
    <tr>
      <td>
        <strong>{line.name}</strong>
      </td>
      <td>
        <div className="pp-stepper">
          <Button
            kind="ghost"
            aria-label={T.less}
            disabled={qty <= 1}
            onClick={() => onChange({ ...line, qty: String(Math.max(1, qty - 1)) })}
          >
            {T.less}
          </Button>
          <input
            className="ui-input pp-qty"
            inputMode="numeric"
            aria-label={`${T.quantity} · ${line.name}`}
            value={line.qty}
            onChange={(event) => onChange({ ...line, qty: event.target.value.replace(/\D/g, "") })}
          />
          <Button kind="ghost" aria-label={T.more} onClick={() => onChange({ ...line, qty: String(qty + 1) })}>
            {T.more}
          </Button>
        </div>
      </td>
      <td>
        <div className="pp-cost">
          <input
            className="ui-input pp-cost-input"
            inputMode="decimal"
            placeholder="0"
            aria-label={`${T.unitCost} · ${line.name}`}
            aria-invalid={badCost ? true : undefined}
            value={line.cost}
            onChange={(event) => onChange({ ...line, cost: event.target.value })}
          />
          <span>{T.lira}</span>
        </div>
        {costInvalid(line) && <span className="ui-field-error">{T.badAmount}</span>}
      </td>
      <td className="pp-amount">{amount !== null ? formatMoney(amount) : T.none}</td>
      <td>
        <Button kind="ghost" aria-label={T.remove} title={T.remove} onClick={onRemove}>
          ✕
        </Button>
      </td>
    </tr>
  );
}

export function ProductPurchaseForm() {
  const { shopId } = useReadyShop();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const branch = useBranchChoice();
  // One key for this form: a retried save cannot record the purchase twice.
  const submission = useSubmission<Awaited<ReturnType<typeof createProductPurchase>>>({
    refresh: () => refreshAfterStockChange(queryClient),
  });
  const [seller, setSeller] = useState<ContactSummary | null>(null);
  const [lines, setLines] = useState<PurchaseLine[]>([]);
  const [payment, setPayment] = useState<PaymentChoiceState>(initialPaymentChoice);
  const [saved, setSaved] = useState(false);
  const saving = submission.pending;

  const state = purchaseState(lines, payment, seller !== null);
  const steps = purchaseStepStates(lines, state, seller !== null);
  const canSave = canSavePurchase(state, branch.branchId, saving);
  const dirty = !saved && (lines.length > 0 || seller !== null);

  const save = () => {
    if (!canSave || !branch.branchId || state.entries === null) return;
    const purchase = {
      branchId: branch.branchId,
      ...(seller ? { contactId: seller.id } : {}),
      lines: lines.map((line) => ({
        productId: line.id,
        quantity: lineQuantity(line) ?? 0,
        unitCost: lineCost(line) ?? 0,
      })),
      payments: state.entries,
    };
    void submission.submit(
      (idempotencyKey) => createProductPurchase(shopId, purchase, idempotencyKey),
      async (answer, way) => {
        noteFirstRecorded(way);
        // The leave guard must know the form is saved before the navigation below.
        flushSync(() => setSaved(true));
        await refreshAfterStockChange(queryClient);
        navigate(`/deals/purchase/${answer.purchaseId}`, { replace: true });
      },
    );
  };

  const setLine = (index: number, next: PurchaseLine) =>
    setLines((old) => old.map((line, i) => (i === index ? next : line)));

  return (
    <StepPage title={T.title}>
      <UnsavedChangesGuard when={dirty} />
      <StepLayout>
        <StepList>
          <BranchBar choice={branch} />
          <Step id="step-products" number={1} title={T.products} state={steps.products}>
            <ProductPicker shopId={shopId} onPick={(product) => setLines((old) => addPurchaseProduct(old, product))} />
            {lines.length === 0 ? (
              <p className={formStyles.hint}>{T.noLines}</p>
            ) : (
              <table className="pp-lines">
                <thead>
                  <tr>
                    <th>{T.product}</th>
                    <th>{T.quantity}</th>
                    <th>{T.unitCost}</th>
                    <th>{T.amount}</th>
                    <th aria-label={T.remove} />
                  </tr>
                </thead>
                <tbody>
                  {lines.map((line, index) => (
                    <LineRow
                      key={line.id}
                      line={line}
                      onChange={(next) => setLine(index, next)}
                      onRemove={() => setLines((old) => old.filter((_, i) => i !== index))}
                    />
                  ))}
                </tbody>
              </table>
            )}
          </Step>
          <Step id="step-seller" number={2} title={T.seller} state={steps.seller}>
            <CustomerPicker shopId={shopId} value={seller} onChange={setSeller} autoFocus={false} />
            {!seller && <p className={cx(formStyles.hint)}>{T.sellerHint}</p>}
          </Step>
          <Step id="step-payment" number={3} title={T.payment} state={steps.payment}>
            {state.total > 0 ? (
              <PaymentChoice
                owed={state.total}
                state={payment}
                onChange={setPayment}
                credit={state.total - state.paidNow}
                labels={{ owed: T.owed, received: T.paid, credit: T.onAccount }}
              />
            ) : (
              <p className={formStyles.hint}>{T.paymentLater}</p>
            )}
          </Step>
        </StepList>
        <StepSummary
          title={T.summary}
          lines={[...branchSummaryLines(branch), ...purchaseSummaryLines(lines, state, seller?.name ?? null, steps)]}
          extra={<KeyValue k={T.total} value={formatMoney(state.total)} strong />}
          error={submission.error}
          note={purchaseNote(lines, state)}
          action={{
            label: state.total > 0 ? `${T.save} · ${formatMoney(state.total)}` : T.save,
            disabled: !canSave,
            onClick: () => void save(),
          }}
        />
      </StepLayout>
    </StepPage>
  );
}
