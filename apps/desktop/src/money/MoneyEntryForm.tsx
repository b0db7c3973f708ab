import { useState } from "react";
import { istanbulDay } from "../domain/dates";
import {
  CUSTOM_MONEY_CATEGORY,
  MONEY_CATEGORIES_BY_KIND,
  PAYMENT_METHODS,
  moneyCategoryLabel,
  paymentMethodLabels,
  type MoneyKind,
} from "../domain/vocabulary";
import { useBranchChoice } from "../data/branchChoice";
import { BranchBar } from "../ui/BranchBar";
import { useSubmission } from "../data/idempotency";
import { useReadyShop } from "../data/shop";
import { DateField } from "../ui/DatePicker";
import { Dialog } from "../ui/Dialog";
import { Button, ChoiceGroup, FormError, TextField, cx } from "../ui/FormKit";
import { noteFirstRecorded } from "../ui/toasts";
import { useCreateMoneyEntry, useMoneyCategories, useRefreshMoney, type MoneyEntry } from "./moneyData";
import { amountProblem, categoryChoice, initialMoneyForm, moneyBody, type MoneyFormState } from "./moneyForm";
import { moneyTexts } from "./texts";

export interface MoneyEntryFormProps {
  kind: MoneyKind;
  onClose: () => void;
  onSaved: (entry: MoneyEntry | null) => void;
}

/** Rendered once per opening: the idempotency key and the inputs live as long as it does. */
export function MoneyEntryForm({ kind, onClose, onSaved }: MoneyEntryFormProps) {
  const { shopId } = useReadyShop();
  const branch = useBranchChoice();
  const [form, setForm] = useState<MoneyFormState>(() => initialMoneyForm(kind, istanbulDay()));
  const custom = useMoneyCategories(shopId, form.kind).data ?? [];
  const create = useCreateMoneyEntry(shopId);
  const refresh = useRefreshMoney();
  // One key for this opening: a retried save cannot record the entry twice.
  const submission = useSubmission<MoneyEntry | null>({ refresh });
  const saving = submission.pending;
  const body = moneyBody(form, branch.branchId);
  const touched = form.amountText.trim() !== "" || form.category !== "";
  const choice = categoryChoice(form, custom);
  const update = (change: Partial<MoneyFormState>) => setForm((f) => ({ ...f, ...change }));

  const save = () => {
    if (!body) return;
    void submission.submit(
      (key) => create.mutateAsync({ body, key }),
      (entry, way) => {
        noteFirstRecorded(way);
        onSaved(entry);
      },
    );
  };
  const close = () => {
    if (!saving) onClose();
  };

  const chip = (id: string, label: string, onPick: () => void) => (
    <button
      key={id}
      type="button"
      className={cx("ui-pill", choice.pressed === id && "ui-pill-chosen")}
      aria-pressed={choice.pressed === id}
      onClick={onPick}
    >
      {label}
    </button>
  );

  return (
    <Dialog open onClose={close} title={moneyTexts.formTitle} wide>
      <form
        className="money-form"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <BranchBar choice={branch} />
        <ChoiceGroup
          label={moneyTexts.entryKind}
          options={[
            { value: "expense", label: moneyTexts.kind.expense },
            { value: "income", label: moneyTexts.kind.income },
          ]}
          value={form.kind}
          onChange={(next) => next !== form.kind && update({ kind: next, category: "", customName: "" })}
        />
        <TextField
          label={moneyTexts.amount}
          required
          data-autofocus
          inputMode="decimal"
          placeholder={moneyTexts.amountPlaceholder}
          value={form.amountText}
          onChange={(amountText) => update({ amountText })}
          error={amountProblem(form.amountText) ? moneyTexts.amountInvalid : null}
        />
        <div role="group" aria-labelledby="money-category-label" className="money-chips-group">
          <div id="money-category-label" className="ui-choice-label">
            {moneyTexts.category}
            <span className="ui-required" aria-hidden="true">
              {" "}
              *
            </span>
          </div>
          <div className="money-chips">
            {MONEY_CATEGORIES_BY_KIND[form.kind].map((code) =>
              chip(code, moneyCategoryLabel(form.kind, code), () => update({ category: code, customName: "" })),
            )}
            {custom.map((name) =>
              chip(`custom:${name}`, name, () => update({ category: CUSTOM_MONEY_CATEGORY, customName: name })),
            )}
            {chip("new", `+ ${moneyTexts.newCategory}`, () =>
              update({ category: CUSTOM_MONEY_CATEGORY, customName: "" }),
            )}
          </div>
        </div>
        {choice.nameOpen && (
          <TextField
            label={moneyTexts.categoryName}
            autoFocus
            maxLength={40}
            value={form.customName}
            onChange={(customName) => update({ customName })}
          />
        )}
        <ChoiceGroup
          label={moneyTexts.methodLabel}
          options={PAYMENT_METHODS.map((value) => ({ value, label: paymentMethodLabels[value] }))}
          value={form.method}
          onChange={(method) => update({ method })}
        />
        <DateField
          label={moneyTexts.dateLabel}
          value={form.occurredOn}
          onChange={(occurredOn) => update({ occurredOn })}
          past
        />
        <TextField
          label={moneyTexts.noteLabel}
          maxLength={500}
          value={form.note}
          onChange={(note) => update({ note })}
        />
        <FormError text={submission.error} />
        <div className="money-actions">
          {!body && touched && <span className="muted money-needed">{moneyTexts.needed}</span>}
          <Button kind="second" onClick={close} disabled={saving}>
            {moneyTexts.cancel}
          </Button>
          <Button type="submit" disabled={!body || saving}>
            {moneyTexts.save}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
