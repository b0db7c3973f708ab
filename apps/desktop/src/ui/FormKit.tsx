// The form kit: labelled text fields, buttons, pill choice groups, toggles and
// the form's error line.
import {
  useCallback,
  useEffect,
  useId,
  useRef,
  useState,
  type ButtonHTMLAttributes,
  type InputHTMLAttributes,
  type ReactNode,
} from "react";
import "./kit.css";

export function cx(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(" ");
}

export interface TextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "onChange"> {
  label: ReactNode;
  onChange?: (text: string) => void;
  error?: string | null;
  /** Marked as wrong without a text of its own (the form's error line says why). */
  invalid?: boolean;
  mono?: boolean;
  required?: boolean;
}

/** The caption and the input share one label element, so a click on the caption focuses the input. */
export function TextField({ label, onChange, error, invalid, mono, required, className, ...input }: TextFieldProps) {
  const errorId = useId();
  return (
    <div className={cx("ui-field", className)}>
      <label className="ui-field-label">
        <span className="ui-field-caption">
          {label}
          {required && (
            <span className="ui-required" aria-hidden="true">
              {" "}
              *
            </span>
          )}
        </span>
        <input
          type="text"
          {...input}
          required={required}
          className={cx("ui-input", mono && "mono ui-input-mono")}
          aria-invalid={error || invalid ? true : undefined}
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

/** What a form shows beside each field it refused: a text, or `true` for a mark alone. */
export type FieldMarks<K extends string> = Partial<Record<K, string | true>>;

/** TextField props showing a field's mark. */
export function markOf<K extends string>(marks: FieldMarks<K>, key: K): { error: string | null; invalid: boolean } {
  const mark = marks[key];
  return { error: typeof mark === "string" ? mark : null, invalid: mark !== undefined };
}

/** The marks without the field's own, once its value changes. */
export function withoutMark<K extends string>(marks: FieldMarks<K>, key: K): FieldMarks<K> {
  if (marks[key] === undefined) return marks;
  const rest = { ...marks };
  delete rest[key];
  return rest;
}

/**
 * After a refused submit, the first field marked wrong (in the form's order) takes
 * the focus, once the marks are drawn. Give `formRef` to the form element and call
 * `refused()` whenever a submit is turned down.
 */
export function useFocusFirstInvalid<T extends HTMLElement = HTMLFormElement>() {
  const formRef = useRef<T>(null);
  const [refusals, setRefusals] = useState(0);
  useEffect(() => {
    if (refusals === 0) return;
    formRef.current?.querySelector<HTMLElement>('[aria-invalid="true"]')?.focus();
  }, [refusals]);
  const refused = useCallback(() => setRefusals((count) => count + 1), []);
  return { formRef, refused };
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
