// The purchase form's details step: state and wear, battery, origin with the SIM
// use of each IMEI, the official warranty, the box and a note.
import {
  DEFAULT_BOX_CONTENTS,
  accessoryLabels,
  deviceConditionLabels,
  type AccessoryCode,
  type DeviceCategory,
  type DeviceOrigin,
} from "../../domain/vocabulary";
import { DateField } from "../../ui/DatePicker";
import { ChipPicker } from "../../ui/ChipPicker";
import { ChoiceGroup, FormError, TextField } from "../../ui/FormKit";
import {
  BATTERY_CATEGORIES,
  batteryInput,
  withKind,
  type DetailsErrors,
  type DeviceDetailsInput,
  type DeviceKind,
  type SimInput,
  type SimUseChoice,
  type WarrantyChoice,
  type WearGrade,
} from "./deviceDetails";
import { detailsTexts as T } from "./texts";
import "./purchase.css";

const KINDS: DeviceKind[] = ["new", "used", "refurbished"];
const GRADES: WearGrade[] = ["flawless", "light_scratches", "visible_wear", "faulty"];
const SIM_USES: SimUseChoice[] = ["unused", "unknown", "date"];
const WARRANTIES: WarrantyChoice[] = ["none", "active", "ended"];
const ORIGINS: DeviceOrigin[] = ["tr", "abroad"];

export interface DeviceDetailsStepProps {
  value: DeviceDetailsInput;
  onChange(next: DeviceDetailsInput): void;
  errors: DetailsErrors;
  category: DeviceCategory;
  imeis: readonly string[];
}

export function DeviceDetailsStep({ value, onChange, errors, category, imeis }: DeviceDetailsStepProps) {
  const set = (patch: Partial<DeviceDetailsInput>) => onChange({ ...value, ...patch });
  const setSim = (imei: string, sim: SimInput) => set({ sim: { ...value.sim, [imei]: sim } });
  const boxOptions = DEFAULT_BOX_CONTENTS[category].map((code) => ({ value: code, label: accessoryLabels[code] }));
  const boxCodes = DEFAULT_BOX_CONTENTS[category] as readonly string[];

  return (
    <div className="purchase-details">
      <ChoiceGroup
        label={
          <>
            {T.state}
            <span className="ui-required" aria-hidden="true">
              {" "}
              *
            </span>
          </>
        }
        options={KINDS.map((kind) => ({ value: kind, label: T.kinds[kind] }))}
        value={value.kind}
        onChange={(kind) => onChange(withKind(value, kind))}
      />
      {(value.kind === "used" || value.kind === "refurbished") && (
        <fieldset className="purchase-grades">
          <legend className="ui-choice-label">{T.grade}</legend>
          {GRADES.map((grade) => (
            <label key={grade} className="purchase-grade">
              <input
                type="radio"
                name="purchase-grade"
                checked={value.condition === grade}
                onChange={() => set({ condition: grade })}
              />
              <span>
                <strong>{deviceConditionLabels[grade]}</strong>
                <span className="purchase-hint">{T.gradeHints[grade]}</span>
              </span>
            </label>
          ))}
        </fieldset>
      )}
      <FormError text={errors.condition} />
      {BATTERY_CATEGORIES.includes(category) && (
        <TextField
          label={T.battery}
          inputMode="numeric"
          value={value.battery}
          maxLength={3}
          error={errors.battery}
          onChange={(text) => set({ battery: batteryInput(text) })}
        />
      )}
      <ChoiceGroup
        label={T.origin}
        options={ORIGINS.map((origin) => ({ value: origin, label: T.origins[origin] }))}
        value={value.origin}
        onChange={(origin) => set({ origin, sim: {} })}
      />
      {value.origin === "abroad" && imeis.length > 0 && (
        <div className="purchase-sims">
          <div className="ui-choice-label">{T.firstSimUse}</div>
          {imeis.map((imei, index) => {
            const sim = value.sim[imei] ?? { use: "unknown", since: null };
            const registered = value.edevlet[imei]?.result === "registered";
            return (
              <div key={imei} className="purchase-sim">
                {imeis.length === 2 && (
                  <div className="purchase-sim-head">
                    IMEI {index + 1} · <span className="mono">{imei}</span>
                  </div>
                )}
                {registered ? (
                  <>
                    <p className="purchase-hint">{T.registeredAtEdevlet}</p>
                    <DateField
                      label={T.registeredAt}
                      past
                      value={sim.registeredAt ?? null}
                      onChange={(day) => setSim(imei, { ...sim, registeredAt: day })}
                    />
                  </>
                ) : (
                  <>
                    <ChoiceGroup
                      options={SIM_USES.map((use) => ({ value: use, label: T.simUses[use] }))}
                      value={sim.use}
                      onChange={(use) => setSim(imei, { ...sim, use, since: null })}
                    />
                    {sim.use === "date" && (
                      <DateField
                        label={T.pickDay}
                        past
                        required
                        value={sim.since}
                        onChange={(day) => setSim(imei, { ...sim, since: day })}
                      />
                    )}
                  </>
                )}
              </div>
            );
          })}
          <FormError text={errors.sim} />
        </div>
      )}
      <ChoiceGroup
        label={T.warranty}
        options={WARRANTIES.map((warranty) => ({ value: warranty, label: T.warranties[warranty] }))}
        value={value.warranty}
        onChange={(warranty) => set({ warranty, warrantyEnd: null })}
      />
      {value.warranty === "active" && (
        <DateField
          label={T.warrantyEnd}
          future
          required
          value={value.warrantyEnd}
          onChange={(day) => set({ warrantyEnd: day })}
        />
      )}
      {value.warranty === "ended" && (
        <DateField label={T.warrantyEnd} past value={value.warrantyEnd} onChange={(day) => set({ warrantyEnd: day })} />
      )}
      <FormError text={errors.warranty} />
      <ChipPicker<AccessoryCode>
        label={T.box}
        options={boxOptions}
        selected={value.box.filter((code): code is AccessoryCode => boxCodes.includes(code))}
        onChange={(box) => set({ box: [...value.box.filter((code) => !boxCodes.includes(code)), ...box] })}
        custom={value.customBox}
        onCustomChange={(customBox) => set({ customBox })}
        customPlaceholder={T.boxPlaceholder}
      />
      <label className="ui-field-label purchase-note">
        <span className="ui-field-caption">{T.note}</span>
        <textarea
          className="ui-input"
          maxLength={500}
          value={value.note}
          onChange={(event) => set({ note: event.target.value })}
        />
      </label>
    </div>
  );
}
