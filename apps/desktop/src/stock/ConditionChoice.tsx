// The wear grade of a device, each with what it means.
import { useId } from "react";
import { DEVICE_CONDITIONS, deviceConditionLabels, type DeviceCondition } from "../domain/vocabulary";
import { cx } from "../ui/FormKit";
import { conditionTexts } from "./texts";

export interface ConditionChoiceProps {
  value: DeviceCondition | null;
  onChange: (condition: DeviceCondition) => void;
  excluded?: readonly DeviceCondition[];
}

export function ConditionChoice({ value, onChange, excluded = [] }: ConditionChoiceProps) {
  const labelId = useId();
  const name = useId();
  return (
    <div className="st-condition">
      <div id={labelId} className="ui-choice-label">
        {conditionTexts.label}
      </div>
      <div role="radiogroup" aria-labelledby={labelId} className="st-condition-list">
        {DEVICE_CONDITIONS.filter((c) => !excluded.includes(c)).map((condition) => (
          <label key={condition} className={cx("st-condition-option", value === condition && "st-condition-on")}>
            <input type="radio" name={name} checked={value === condition} onChange={() => onChange(condition)} />
            <strong>{deviceConditionLabels[condition]}</strong>
            <span className="muted">{conditionTexts.hints[condition]}</span>
          </label>
        ))}
      </div>
    </div>
  );
}
