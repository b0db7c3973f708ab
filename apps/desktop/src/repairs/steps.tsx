// The two field steps of the intake forms: faults with what was left with the
// device, and the lock, promised time, estimate and note.
import { useId } from "react";
import {
  ACCESSORY_CODES,
  FAULTS_BY_CATEGORY,
  accessoryLabel,
  faultLabels,
  type AccessoryCode,
  type DeviceCategory,
  type FaultCode,
} from "../domain/vocabulary";
import { ChipPicker } from "../ui/ChipPicker";
import { TextField } from "../ui/FormKit";
import type { RepairForm, RepairFormCheck } from "./formModel";
import { LockField } from "./LockField";
import { PromisedTimeField } from "./PromisedTimeField";
import { formTexts } from "./texts";

export interface StepFieldsProps {
  category: DeviceCategory;
  form: RepairForm;
  onChange: (form: RepairForm) => void;
  errors: RepairFormCheck | null;
}

const accessoryOptions = ACCESSORY_CODES.map((code) => ({ value: code, label: accessoryLabel(code) }));

export function FaultsStep({ category, form, onChange, errors }: StepFieldsProps) {
  const offered = FAULTS_BY_CATEGORY[category];
  const options = offered.map((code) => ({ value: code, label: faultLabels[code] }));
  // Faults of another category stay in the form (the device may change back) but are neither shown nor sent.
  const elsewhere = form.faults.filter((fault) => !offered.includes(fault));
  return (
    <div className="rp-card">
      <ChipPicker<FaultCode>
        label={formTexts.faults}
        options={options}
        selected={form.faults.filter((fault) => offered.includes(fault))}
        onChange={(selected) => onChange({ ...form, faults: [...selected, ...elsewhere] })}
        custom={form.customFaults}
        onCustomChange={(customFaults) => onChange({ ...form, customFaults })}
        customPlaceholder={formTexts.customFault}
        error={errors?.faults ? formTexts.faultsError : null}
      />
      <ChipPicker<AccessoryCode>
        label={formTexts.accessories}
        options={accessoryOptions}
        selected={form.accessories}
        onChange={(accessories) => onChange({ ...form, accessories })}
        custom={form.customAccessories}
        onCustomChange={(customAccessories) => onChange({ ...form, customAccessories })}
        customPlaceholder={formTexts.customAccessory}
      />
      <TextField
        label={formTexts.damage}
        value={form.damage}
        maxLength={500}
        onChange={(damage) => onChange({ ...form, damage })}
      />
    </div>
  );
}

export function TermsStep({
  category,
  form,
  onChange,
  errors,
  storedLock = false,
}: StepFieldsProps & { storedLock?: boolean }) {
  const noteId = useId();
  return (
    <div className="rp-card">
      <LockField
        category={category}
        value={form.passcode}
        onChange={(passcode) => onChange({ ...form, passcode })}
        stored={storedLock}
        error={Boolean(errors?.lock)}
      />
      <PromisedTimeField
        form={form}
        onChange={(promise) => onChange({ ...form, ...promise })}
        error={errors?.delivery ? formTexts.deliveryError : null}
      />
      <div id="step-terms-price" className="rp-promise">
        <div className="rp-promise-head">
          <span className="rp-label">{formTexts.estimate}</span>
          <label className="rp-check">
            <input
              type="checkbox"
              checked={form.range}
              onChange={(event) =>
                onChange({
                  ...form,
                  range: event.target.checked,
                  estimateMax: event.target.checked ? form.estimateMax : "",
                })
              }
            />
            {formTexts.range}
          </label>
        </div>
        <div className="rp-estimate">
          <input
            className="ui-input"
            aria-label={formTexts.estimate}
            inputMode="decimal"
            placeholder="0"
            value={form.estimate}
            maxLength={20}
            aria-invalid={errors?.range ? true : undefined}
            onChange={(event) => onChange({ ...form, estimate: event.target.value })}
          />
          {form.range && (
            <input
              className="ui-input"
              aria-label={formTexts.estimateMax}
              inputMode="decimal"
              placeholder={formTexts.estimateMax}
              value={form.estimateMax}
              maxLength={20}
              aria-invalid={errors?.range ? true : undefined}
              onChange={(event) => onChange({ ...form, estimateMax: event.target.value })}
            />
          )}
        </div>
        {errors?.range && (
          <p className="rp-error" role="alert">
            {formTexts.rangeError}
          </p>
        )}
      </div>
      <div className="ui-field">
        <label className="ui-field-caption" htmlFor={noteId}>
          {formTexts.note}
        </label>
        <textarea
          id={noteId}
          className="rp-textarea"
          rows={3}
          maxLength={1000}
          placeholder={formTexts.notePlaceholder}
          value={form.faultNote}
          onChange={(event) => onChange({ ...form, faultNote: event.target.value })}
        />
      </div>
    </div>
  );
}
