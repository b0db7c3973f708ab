// The money of a repair: the payments card (take a payment, void one) and the
// delivery that closes the ticket with its final price and last payments.
import { useQueryClient } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { useSubmission } from "../data/idempotency";
import { amountToInput, formatMoney } from "../domain/money";
import { repairPrice } from "../domain/repairs";
import { PAYMENT_METHODS, paymentMethodLabels, type DeliveryOutcome, type PaymentMethod } from "../domain/vocabulary";
import { CollectPaymentDialog } from "../ui/CollectPaymentDialog";
import { ConfirmDialog, Dialog } from "../ui/Dialog";
import { Button, ChoiceGroup, cx, FormError, TextField } from "../ui/FormKit";
import { PaymentChoice } from "../ui/PaymentChoice";
import { initialPaymentChoice, type PaymentChoiceState } from "../ui/payment";
import { Card, KeyValue } from "../ui/pieces";
import { noteFirstRecorded } from "../ui/toasts";
import { afterVoid } from "../records/payments";
import { useAddRepairPayment, useDeliverRepair, useVoidPayment } from "./api";
import { defaultFinalPrice, deliveryValues, paymentLine } from "./detailRules";
import { isClosed, type Payment, type Repair } from "../records/repairs/record";
import { moneyTexts } from "./texts";

export function RepairPaymentsCard({ shopId, repair }: { shopId: string; repair: Repair }) {
  const queryClient = useQueryClient();
  const [collecting, setCollecting] = useState(false);
  const [voiding, setVoiding] = useState<Payment | null>(null);
  const pay = useAddRepairPayment(shopId, repair.id);
  const [voidError, setVoidError] = useState<string | null>(null);
  const closed = isClosed(repair);
  const price = repairPrice(repair);
  const rest = price === null ? null : price - repair.paid;
  const priceLabel =
    repair.finalPrice !== null
      ? moneyTexts.finalPrice
      : repair.approvedPrice !== null
        ? moneyTexts.approvedPrice
        : moneyTexts.estimatedPrice;

  return (
    <Card title={moneyTexts.title}>
      {price !== null && <KeyValue k={priceLabel} value={formatMoney(price)} />}
      <KeyValue k={moneyTexts.paid} value={formatMoney(repair.paid)} />
      {rest !== null && rest > 0 && (
        <KeyValue k={closed ? moneyTexts.restOnAccount : moneyTexts.rest} value={formatMoney(rest)} strong={!closed} />
      )}
      {rest !== null && rest < 0 && (
        <KeyValue k={moneyTexts.overpaid} value={formatMoney(-rest)} strong tone="payable" />
      )}
      {repair.payments.length > 0 && (
        <ul className="rp-lines">
          {repair.payments.map((payment) => {
            const line = paymentLine(payment);
            return (
              <li key={payment.id} className={cx("rp-line", payment.voidedAt && "rp-line-void")}>
                <span className="rp-line-text">{line.text}</span>
                <strong>{line.amount}</strong>
                {!payment.voidedAt && (
                  <button
                    type="button"
                    className="rp-x"
                    aria-label={moneyTexts.voidLabel}
                    title={moneyTexts.voidLabel}
                    onClick={() => {
                      setVoidError(null);
                      setVoiding(payment);
                    }}
                  >
                    ✕
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {!voiding && <FormError text={voidError} />}
      {!closed && (
        <Button kind="second" onClick={() => setCollecting(true)}>
          {moneyTexts.collect}
        </Button>
      )}
      {voiding && (
        <VoidPaymentConfirm
          shopId={shopId}
          payment={voiding}
          onEnd={(error) => {
            setVoidError(error);
            setVoiding(null);
          }}
        />
      )}
      <CollectPaymentDialog
        open={collecting}
        suggested={rest !== null && rest > 0 ? rest : null}
        onClose={() => setCollecting(false)}
        onSubmit={(payment, idempotencyKey) =>
          pay.mutateAsync({ body: { amount: payment.amount, method: payment.method }, idempotencyKey })
        }
        refresh={() => afterVoid(queryClient)}
      />
    </Card>
  );
}

/** Mounted per opening: one key, and the confirmation closes when the void ends either way. */
function VoidPaymentConfirm({
  shopId,
  payment,
  onEnd,
}: {
  shopId: string;
  payment: Payment;
  onEnd: (error: string | null) => void;
}) {
  const queryClient = useQueryClient();
  const voidCall = useVoidPayment(shopId);
  const submission = useSubmission({ refresh: () => afterVoid(queryClient) });
  const confirm = async () => {
    const ended = await submission.submit((idempotencyKey) =>
      voidCall.mutateAsync({ paymentId: payment.id, idempotencyKey }),
    );
    if (ended !== undefined) onEnd(ended);
  };
  return (
    <ConfirmDialog
      open
      title={moneyTexts.voidLabel}
      body={moneyTexts.voidBody(formatMoney(payment.amount))}
      actionLabel={moneyTexts.voidLabel}
      pending={submission.pending}
      onCancel={() => onEnd(null)}
      onConfirm={() => void confirm()}
    />
  );
}

export interface DeliverDialogProps {
  shopId: string;
  repair: Repair;
  defaultWarrantyDays: number;
  onClose: () => void;
}

export function DeliverDialog({ shopId, repair, defaultWarrantyDays, onClose }: DeliverDialogProps) {
  const queryClient = useQueryClient();
  const deliver = useDeliverRepair(shopId, repair.id);
  // One key for this opening: a retry after a lost answer cannot book the money twice.
  const submission = useSubmission({ refresh: () => afterVoid(queryClient) });
  const giveBack = repair.status === "returned_unrepaired";
  const [outcome, setOutcome] = useState<DeliveryOutcome>(giveBack ? "unrepaired" : "repaired");
  const [finalText, setFinalText] = useState(() =>
    amountToInput(defaultFinalPrice(repair, giveBack ? "unrepaired" : "repaired")),
  );
  const [warrantyText, setWarrantyText] = useState(String(defaultWarrantyDays));
  const [choice, setChoice] = useState<PaymentChoiceState>(initialPaymentChoice);
  const [refundMethod, setRefundMethod] = useState<PaymentMethod>("cash");
  const [overpayment, setOverpayment] = useState<"refund" | "keep">("refund");
  const values = deliveryValues({
    paid: repair.paid,
    outcome,
    finalText,
    warrantyText,
    choice,
    overpayment,
    refundMethod,
  });

  const chooseOutcome = (next: DeliveryOutcome) => {
    setOutcome(next);
    setFinalText(amountToInput(defaultFinalPrice(repair, next)));
    setChoice(initialPaymentChoice);
  };

  const submit = (event?: FormEvent) => {
    event?.preventDefault();
    if (!values.canSubmit || values.final === null) return;
    const body = {
      outcome,
      finalPrice: values.final,
      ...(outcome === "repaired" ? { warrantyDays: Number(warrantyText.trim()) } : {}),
      payments: values.sent,
    };
    void submission.submit(
      (idempotencyKey) => deliver.mutateAsync({ body, idempotencyKey }),
      (_repair, way) => {
        noteFirstRecorded(way);
        onClose();
      },
    );
  };

  const methodOptions = PAYMENT_METHODS.map((method) => ({ value: method, label: paymentMethodLabels[method] }));
  return (
    <Dialog
      open
      wide
      onClose={() => !submission.pending && onClose()}
      title={giveBack ? moneyTexts.giveBack : moneyTexts.deliver}
    >
      <form className="rp-deliver" onSubmit={submit} noValidate>
        {!giveBack && (
          <ChoiceGroup<DeliveryOutcome>
            options={[
              { value: "repaired", label: moneyTexts.outcomes.repaired },
              { value: "unrepaired", label: moneyTexts.outcomes.unrepaired },
            ]}
            value={outcome}
            onChange={chooseOutcome}
          />
        )}
        <div className="rp-two">
          <TextField
            label={moneyTexts.finalPriceField}
            required
            data-autofocus
            inputMode="decimal"
            value={finalText}
            maxLength={20}
            error={values.final === null ? moneyTexts.badAmount : null}
            onChange={setFinalText}
          />
          {outcome === "repaired" && (
            <TextField
              label={moneyTexts.warrantyField}
              required
              inputMode="numeric"
              value={warrantyText}
              maxLength={3}
              error={values.warrantyError ? moneyTexts.badWarranty : null}
              onChange={(text) => setWarrantyText(text.replace(/\D/g, "").slice(0, 3))}
            />
          )}
        </div>
        {repair.paid > 0 && <p className="rp-hint">{moneyTexts.paidBefore(formatMoney(repair.paid))}</p>}
        {values.refund > 0 ? (
          <>
            <p className="rp-warn">{moneyTexts.excess(formatMoney(values.refund))}</p>
            <ChoiceGroup<"refund" | "keep">
              options={[
                { value: "refund", label: moneyTexts.refund },
                { value: "keep", label: moneyTexts.keep },
              ]}
              value={overpayment}
              onChange={setOverpayment}
            />
            {overpayment === "refund" ? (
              <>
                <p className="rp-hint">{moneyTexts.refundText(formatMoney(values.refund))}</p>
                <ChoiceGroup<PaymentMethod>
                  label={moneyTexts.method}
                  options={methodOptions}
                  value={refundMethod}
                  onChange={setRefundMethod}
                />
              </>
            ) : (
              <p className="rp-hint">{moneyTexts.keepText(formatMoney(values.refund))}</p>
            )}
          </>
        ) : (
          values.owed > 0 && (
            <>
              <PaymentChoice owed={values.owed} state={choice} onChange={setChoice} credit={values.credit} />
              {values.tooMuch && <p className="rp-error">{moneyTexts.tooMuch}</p>}
              {values.payments === null && <p className="rp-error">{moneyTexts.badAmount}</p>}
            </>
          )
        )}
        {values.credit > 0 && choice.mode !== "mixed" ? (
          <p className="rp-warn">{moneyTexts.creditText(formatMoney(values.credit))}</p>
        ) : (
          values.refund === 0 &&
          !values.tooMuch &&
          values.final !== null &&
          values.credit === 0 && <p className="rp-ok">{moneyTexts.allPaid}</p>
        )}
        <FormError text={submission.error} />
        <Button type="submit" disabled={!values.canSubmit || submission.pending}>
          {moneyTexts.complete}
        </Button>
      </form>
    </Dialog>
  );
}
