// Pills to pick from a list, plus free entries typed by the user.
import { useId, useState, type KeyboardEvent } from "react";
import { cx } from "./FormKit";
import { formStyles } from "./formStyles";
import { chipTexts } from "./texts";

export interface ChipOption<V extends string> {
  value: V;
  label: string;
}

export interface ChipPickerProps<V extends string> {
  label: string;
  options: readonly ChipOption<V>[];
  selected: readonly V[];
  onChange: (selected: V[]) => void;
  custom?: readonly string[];
  onCustomChange?: (custom: string[]) => void;
  customPlaceholder?: string;
  error?: string | null;
}

export const CHIP_INPUT_MAX = 60;

export function ChipPicker<V extends string>({
  label,
  options,
  selected,
  onChange,
  custom = [],
  onCustomChange,
  customPlaceholder = "",
  error,
}: ChipPickerProps<V>) {
  const labelId = useId();
  const [draft, setDraft] = useState("");

  const toggle = (value: V) =>
    onChange(selected.includes(value) ? selected.filter((v) => v !== value) : [...selected, value]);

  const addDraft = () => {
    const text = draft.trim();
    setDraft("");
    if (text !== "" && !custom.includes(text)) onCustomChange?.([...custom, text]);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault(); // Enter adds the chip; it does not submit the form
    addDraft();
  };

  return (
    <div role="group" aria-labelledby={labelId} className="ui-chip-picker">
      <div id={labelId} className={formStyles.label}>
        {label}
      </div>
      <div className={formStyles.chips}>
        {options.map((option) => {
          const on = selected.includes(option.value);
          return (
            <button
              key={option.value}
              type="button"
              aria-pressed={on}
              className={cx(formStyles.chip, on && formStyles.chipOn)}
              onClick={() => toggle(option.value)}
            >
              {option.label}
            </button>
          );
        })}
        {custom.map((text) => (
          <button
            key={`custom-${text}`}
            type="button"
            aria-pressed={true}
            className={cx(formStyles.chip, formStyles.chipOn)}
            onClick={() => onCustomChange?.(custom.filter((other) => other !== text))}
          >
            {text} ×
          </button>
        ))}
        {onCustomChange && (
          <input
            className={formStyles.chipInput}
            value={draft}
            maxLength={CHIP_INPUT_MAX}
            placeholder={customPlaceholder}
            aria-label={`${customPlaceholder} (${chipTexts.add})`}
            onChange={(event) => setDraft(event.target.value)}
            onKeyDown={onKeyDown}
            onBlur={addDraft}
          />
        )}
      </div>
      {error && <div className={formStyles.error}>{error}</div>}
    </div>
  );
}
