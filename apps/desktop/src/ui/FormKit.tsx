// The form kit: labelled text fields, buttons, pill choice groups, toggles and
// the form's error line.
import { useId, type ButtonHTMLAttributes, type InputHTMLAttributes, type ReactNode } from "react";
import "./kit.css";

export function cx(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(" ");
}

export interface TextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "onChange"> {
  label: ReactNode;
  onChange?: (text: string) => void;
  error?: string | null;
  mono?: boolean;
  required?: boolean;
}

/** The caption and the input share one label element, so a click on the caption focuses the input. */
export function TextField({ label, onChange, error, mono, required, className, ...input }: TextFieldProps) {
  const errorId = useId();
  return (
    <div className={cx("ui-field", className)}>
      <label className="ui-field-label">
        <span className="ui-field-caption">
          {label}
          {required && <span className="ui-required" aria-hidden="true"> *</span>}
        </span>
        <input
          type="text"
          {...input}
          required={required}
          className={cx("ui-input", mono && "mono ui-input-mono")}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? errorId : undefined}
          onChange={(event) => onChange?.(event.target.value)}
        />
      </label>
      {error && (
        <span id={errorId} className="ui-field-error">
          {error}
        </span>
      )}
    </div>
  );
}

export type ButtonKind = "primary" | "second" | "ghost" | "danger";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  kind?: ButtonKind;
}

export function Button({ kind = "primary", type = "button", className, ...button }: ButtonProps) {
  return <button type={type} {...button} className={cx("ui-button", `ui-button-${kind}`, className)} />;
}

export interface ChoiceOption<V extends string> {
  value: V;
  label: ReactNode;
}

export interface ChoiceGroupProps<V extends string> {
  label?: ReactNode;
  options: readonly ChoiceOption<V>[];
  value: V | null | undefined;
  onChange: (value: V) => void;
  className?: string;
}

/** Pill radio buttons in one wrapping row; a click always reports, also on the chosen one. */
export function ChoiceGroup<V extends string>({ label, options, value, onChange, className }: ChoiceGroupProps<V>) {
  const labelId = useId();
  return (
    <div className={cx("ui-choice", className)}>
      {label && (
        <div id={labelId} className="ui-choice-label">
          {label}
        </div>
      )}
      <div className="ui-choice-row" role="radiogroup" aria-labelledby={label ? labelId : undefined}>
        {options.map((option) => {
          const chosen = option.value === value;
          return (
            <button
              key={option.value}
              type="button"
              role="radio"
              aria-checked={chosen}
              className={cx("ui-pill", chosen && "ui-pill-chosen")}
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

export interface ToggleProps {
  title: ReactNode;
  sub?: ReactNode;
  on: boolean;
  onChange: (on: boolean) => void;
  disabled?: boolean;
}

export function Toggle({ title, sub, on, onChange, disabled }: ToggleProps) {
  return (
    <label className={cx("ui-toggle", on && "ui-toggle-on")}>
      <input type="checkbox" checked={on} disabled={disabled} onChange={(event) => onChange(event.target.checked)} />
      <span className="ui-toggle-text">
        <span className="ui-toggle-title">{title}</span>
        {sub && <span className="ui-toggle-sub">{sub}</span>}
      </span>
    </label>
  );
}

export function FormError({ text }: { text?: string | null }) {
  if (!text) return null;
  return (
    <p role="alert" className="ui-form-error">
      {text}
    </p>
  );
}
