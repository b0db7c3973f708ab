// How the money owed now is taken: one method with an amount, several methods,
// or all on the contact's account.
import { amountToInput, formatMoney } from "../domain/money";
import { PAYMENT_METHODS, paymentMethodLabels, type PaymentMethod } from "../domain/vocabulary";
import { ChoiceGroup, TextField } from "./FormKit";
import { formStyles } from "./formStyles";
import type { PaymentChoiceState, PaymentMode } from "./payment";
import { paymentTexts } from "./texts";

export interface PaymentChoiceLabels {
  owed?: string;
  received?: string;
  credit?: string;
}

export interface PaymentChoiceProps {
  /** The amount to take now, above 0. */
  owed: number;
  state: PaymentChoiceState;
  onChange: (state: PaymentChoiceState) => void;
  /** The caller's remainder after the payments now. */
  credit: number;
  labels?: PaymentChoiceLabels;
}

export function PaymentChoice({ owed, state, onChange, credit, labels = {} }: PaymentChoiceProps) {
  const owedLabel = labels.owed ?? paymentTexts.owed;
  const receivedLabel = labels.received ?? paymentTexts.received;
  const creditLabel = labels.credit ?? paymentTexts.credit;
  const modeOptions: { value: PaymentMode; label: string }[] = [
    ...PAYMENT_METHODS.map((method) => ({ value: method, label: paymentMethodLabels[method] })),
    { value: "credit", label: creditLabel },
  ];
  const setMixed = (method: PaymentMethod, text: string) =>
    onChange({ ...state, mixed: { ...state.mixed, [method]: text } });

  return (
    <div className={formStyles.stack}>
      <div className="ui-pay-owed">
        <span className="ui-pay-owed-label">{owedLabel}</span>
        <span className="ui-pay-owed-amount">{formatMoney(owed)}</span>
      </div>
      {state.mode === "mixed" ? (
        <>
          <div className="ui-pay-split">
            {PAYMENT_METHODS.map((method) => (
              <TextField
                key={method}
                label={paymentMethodLabels[method]}
                inputMode="decimal"
                placeholder="0"
                value={state.mixed[method]}
                onChange={(text) => setMixed(method, text)}
              />
            ))}
          </div>
          <div className="ui-pay-credit">
            <span>{creditLabel}</span>
            <span>{formatMoney(Math.max(0, credit))}</span>
          </div>
        </>
      ) : (
        <>
          <ChoiceGroup
            label={paymentTexts.method}
            options={modeOptions}
            value={state.mode}
            onChange={(mode) => onChange({ ...state, mode })}
          />
          {state.mode !== "credit" && (
            <TextField
              label={receivedLabel}
              inputMode="decimal"
              value={state.single ?? amountToInput(owed)}
              onChange={(text) => onChange({ ...state, single: text })}
            />
          )}
        </>
      )}
      <button
        type="button"
        className={formStyles.link}
        onClick={() => onChange({ ...state, mode: state.mode === "mixed" ? "cash" : "mixed" })}
      >
        {state.mode === "mixed" ? paymentTexts.payOnce : paymentTexts.paySplit}
      </button>
    </div>
  );
}
