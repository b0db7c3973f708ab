// The purchase form's price step: buy, list and minimum prices, and how the seller is paid.
import { parseMoney } from "../../domain/money";
import { FormError, TextField } from "../../ui/FormKit";
import { PaymentChoice } from "../../ui/PaymentChoice";
import { choiceToPayments } from "../../ui/payment";
import type { PriceErrors, PriceInput } from "./purchaseForm";
import { purchaseTexts as T } from "./texts";

export interface PurchasePriceStepProps {
  value: PriceInput;
  onChange(next: PriceInput): void;
  errors: PriceErrors;
}

export function PurchasePriceStep({ value, onChange, errors }: PurchasePriceStepProps) {
  const set = (patch: Partial<PriceInput>) => onChange({ ...value, ...patch });
  const buy = parseMoney(value.buy);
  const paid =
    buy !== null && buy > 0 ? (choiceToPayments(value.payment, buy) ?? []).reduce((sum, p) => sum + p.amount, 0) : 0;
  return (
    <div className="purchase-prices">
      <div className="purchase-price-row">
        <TextField
          label={T.buyPrice}
          required
          inputMode="decimal"
          value={value.buy}
          error={errors.buy}
          onChange={(buy) => set({ buy })}
        />
        <TextField
          label={T.listPrice}
          inputMode="decimal"
          value={value.list}
          error={errors.list}
          onChange={(list) => set({ list })}
        />
        <TextField
          label={T.minPrice}
          inputMode="decimal"
          value={value.min}
          error={errors.min}
          onChange={(min) => set({ min })}
        />
      </div>
      {buy !== null && buy > 0 && (
        <PaymentChoice
          owed={buy}
          state={value.payment}
          onChange={(payment) => set({ payment })}
          credit={buy - paid}
          labels={{ owed: T.owed, received: T.paid, credit: T.onAccount }}
        />
      )}
      <FormError text={errors.payment} />
    </div>
  );
}
