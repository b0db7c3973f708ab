// One sale from one branch's stock: the basket, the buyer, the payment, and the
// save that replaces the form by the new sale.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, type ReactNode } from "react";
import { flushSync } from "react-dom";
import { useNavigate } from "react-router-dom";
import { useSubmission } from "../../data/idempotency";
import { noteFirstRecorded } from "../../ui/toasts";
import { useReadyShop } from "../../data/shop";
import { formatMoney } from "../../domain/money";
import { CustomerPicker, type ContactSummary } from "../../records/contacts/CustomerPicker";
import { refreshAfterStockChange } from "../../records/stock";
import type { Item, ProductDetail } from "../../stock";
import { PaymentChoice } from "../../ui/PaymentChoice";
import { initialPaymentChoice, type PaymentChoiceState } from "../../ui/payment";
import { Step, StepLayout, StepList, StepPage, StepSummary, type SummaryLine } from "../../ui/StepForm";
import { UnsavedChangesGuard } from "../../ui/UnsavedChangesGuard";
import { createSale, saleErrorText } from "../../records/deals/api";
import {
  addDevice,
  addProduct,
  basketTotal,
  basketUnits,
  deviceLine,
  productLine,
  saleLines,
  type BasketLine,
} from "./basket";
import { BasketSearch } from "./BasketSearch";
import { BasketTable } from "./BasketTable";
import {
  basketStepState,
  buyerStepState,
  canSaveSale,
  paymentStepState,
  paymentSummary,
  saleNote,
  salePayment,
  saveLabel,
  type SaleState,
} from "./salePayment";
import { saleWarrantyMemory } from "./saleWarrantyMemory";
import { saleTexts as T } from "./texts";
import "./sale.css";

export interface SaleFormProps {
  branchId: string | null;
  device?: Item | null;
  product?: ProductDetail | null;
  branchBar?: ReactNode;
  branchLines: readonly SummaryLine[];
  onBasket: (count: number) => void;
}

/** The basket a form starts with: the device when in stock, the product when the branch holds some. */
export function startingBasket(
  branchId: string | null,
  device?: Item | null,
  product?: ProductDetail | null,
): BasketLine[] {
  if (device) return device.ownership === "stock" ? [deviceLine(device, saleWarrantyMemory.read())] : [];
  if (product && branchId && !product.product.archivedAt) {
    const level = product.levels.find((l) => l.branchId === branchId)?.qty ?? 0;
    if (level > 0) return [productLine({ ...product.product, units: level })];
  }
  return [];
}

export function SaleForm({ branchId, device, product, branchBar, branchLines, onBasket }: SaleFormProps) {
  const { shopId } = useReadyShop();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const [lines, setLines] = useState<BasketLine[]>(() => startingBasket(branchId, device, product));
  const [buyer, setBuyer] = useState<ContactSummary | null>(null);
  const [choice, setChoice] = useState<PaymentChoiceState>(initialPaymentChoice);
  const [saved, setSaved] = useState(false);
  // One key for this form: a retried save cannot record the sale twice.
  const submission = useSubmission<Awaited<ReturnType<typeof createSale>>>({
    refresh: () => refreshAfterStockChange(queryClient),
    failureText: (error) => saleErrorText(error, lines),
  });
  const saving = submission.pending;

  useEffect(() => onBasket(lines.length), [lines.length, onBasket]);

  const total = basketTotal(lines);
  const payment = salePayment(choice, total, buyer !== null);
  const state: SaleState = {
    hasBranch: branchId !== null,
    lineCount: lines.length,
    total,
    payment,
    hasBuyer: buyer !== null,
    saving,
  };
  const hasDevice = lines.some((l) => l.kind === "device");

  const changeLines = (next: BasketLine[]) => {
    setLines(next);
    submission.clearError();
  };

  const save = () => {
    const body = saleLines(lines);
    if (!canSaveSale(state) || !branchId || !body || !payment.entries) return;
    const sale = { branchId, ...(buyer ? { contactId: buyer.id } : {}), lines: body, payments: payment.entries };
    void submission.submit(
      (idempotencyKey) => createSale(shopId, sale, idempotencyKey),
      (answer, way) => {
        noteFirstRecorded(way);
        void refreshAfterStockChange(queryClient);
        const firstDevice = lines.find((l) => l.kind === "device");
        if (firstDevice) saleWarrantyMemory.write(firstDevice.warrantyDays);
        // The guard must see the saved state before the form is replaced by the sale.
        flushSync(() => setSaved(true));
        navigate(`/deals/sale/${answer.saleId}`, { replace: true });
      },
    );
  };

  const summaryLines: SummaryLine[] = [
    ...branchLines,
    {
      id: "step-basket",
      label: T.basket,
      value: lines.length > 0 ? `${lines.length}${T.linesSuffix}${basketUnits(lines)}${T.unitsSuffix}` : "",
      state: basketStepState(state),
    },
    { id: "step-buyer", label: T.buyer, value: buyer?.name ?? "", state: buyerStepState(state) },
    { id: "step-payment", label: T.payment, value: paymentSummary(state), state: paymentStepState(state) },
  ];

  return (
    <StepPage title={T.title}>
      <UnsavedChangesGuard when={!saved && (lines.length > 0 || buyer !== null)} />
      <StepLayout>
        <StepList>
          {branchBar}
          <Step id="step-basket" number={1} title={T.basket} state={basketStepState(state)}>
            {branchId ? (
              <BasketSearch
                shopId={shopId}
                branchId={branchId}
                onDevice={(row) => changeLines(addDevice(lines, row, saleWarrantyMemory.read()))}
                onProduct={(row) => changeLines(addProduct(lines, row))}
              />
            ) : (
              <p className="muted">{T.pickBranchFirst}</p>
            )}
            <BasketTable
              lines={lines}
              onChange={(index, line) => changeLines(lines.map((l, i) => (i === index ? line : l)))}
              onRemove={(index) => changeLines(lines.filter((_, i) => i !== index))}
            />
          </Step>
          <Step id="step-buyer" number={2} title={T.buyer} state={buyerStepState(state)}>
            <CustomerPicker shopId={shopId} value={buyer} onChange={setBuyer} autoFocus={false} />
            {!buyer && <p className="muted">{hasDevice ? T.deviceBuyerHint : T.buyerHint}</p>}
          </Step>
          <Step id="step-payment" number={3} title={T.payment} state={paymentStepState(state)}>
            {total !== null ? (
              <PaymentChoice owed={total} state={choice} onChange={setChoice} credit={payment.rest} />
            ) : (
              <p className="muted">{T.paymentLater}</p>
            )}
          </Step>
        </StepList>
        <StepSummary
          title={T.summary}
          lines={summaryLines}
          extra={
            <div className="sl-total">
              <span>{T.total}</span>
              <strong>{total !== null ? formatMoney(total) : ""}</strong>
            </div>
          }
          error={submission.error}
          note={saleNote(state)}
          action={{ label: saveLabel(total), disabled: !canSaveSale(state), onClick: save }}
        />
      </StepLayout>
    </StepPage>
  );
}
