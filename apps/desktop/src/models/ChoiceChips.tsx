// A labelled row of chips, one of them on.
import { useId } from "react";
import { cx } from "../ui/FormKit";

export interface ChoiceChipsProps<V extends string | number> {
  label: string;
  options: readonly { value: V; label: string }[];
  value: V | null | undefined;
  onChange: (value: V) => void;
}

export function ChoiceChips<V extends string | number>({ label, options, value, onChange }: ChoiceChipsProps<V>) {
  const labelId = useId();
  return (
    <div className="ui-choice">
      <div id={labelId} className="ui-choice-label">
        {label}
      </div>
      <div className="ui-choice-row" role="radiogroup" aria-labelledby={labelId}>
        {options.map((option, i) => {
          const on = option.value === value;
          return (
            <button
              key={`${i}-${option.value}`}
              type="button"
              role="radio"
              aria-checked={on}
              className={cx("ui-pill", on && "ui-pill-chosen")}
              onClick={() => onChange(option.value)}
            >
              {option.label}
            </button>
          );
        })}
      </div>
    </div>
  );
}
