// Tools of a list pane: the toolbar row, the sort pill, filter pills and the
// debounce that keeps a search box from querying on every key.
import { useEffect, useState, type ReactNode } from "react";
import { cx } from "./FormKit";
import { pillShort } from "./texts";

export function ListToolbar({ children, sort }: { children?: ReactNode; sort?: ReactNode }) {
  return (
    <div className="ui-toolbar">
      {children}
      {sort && <div className="ui-toolbar-sort">{sort}</div>}
    </div>
  );
}

export interface SortOption<V extends string> {
  value: V;
  label: string;
  short?: string;
}

export interface SortSelectProps<V extends string> {
  label: string;
  value: V;
  onChange: (value: V) => void;
  options: readonly SortOption<V>[];
  /** A non-default choice is drawn in the primary tint. */
  on?: boolean;
}

/** A pill showing a short text of the choice, with the platform's select lying invisibly over it. */
export function SortSelect<V extends string>({ label, value, onChange, options, on }: SortSelectProps<V>) {
  const chosen = options.find((option) => option.value === value);
  const shortText = chosen ? (chosen.short ?? pillShort[chosen.value] ?? chosen.label) : "";
  const tooltip = chosen ? `${label}: ${chosen.label}` : label;
  return (
    <span className={cx("ui-sort", on && "ui-sort-on")} title={tooltip}>
      <span className="ui-sort-text">{shortText}</span>
      <svg className="ui-sort-chevron" viewBox="0 0 24 24" aria-hidden="true">
        <path d="m6 9 6 6 6-6" />
      </svg>
      <select
        className="ui-sort-select"
        aria-label={label}
        value={value}
        onChange={(event) => onChange(event.target.value as V)}
      >
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </span>
  );
}

export interface FilterToggleProps {
  label: ReactNode;
  on: boolean;
  onChange: (on: boolean) => void;
  disabled?: boolean;
  alert?: boolean;
}

export function FilterToggle({ label, on, onChange, disabled, alert }: FilterToggleProps) {
  return (
    <button
      type="button"
      className={cx("ui-filter", on && "ui-filter-on", !on && alert && "ui-filter-alert")}
      aria-pressed={on}
      disabled={disabled}
      onClick={() => onChange(!on)}
    >
      {label}
    </button>
  );
}

export const SEARCH_DEBOUNCE_MS = 300;

/** The value as it stood once it stopped changing for `delay` ms. */
export function useDebounced<T>(value: T, delay: number = SEARCH_DEBOUNCE_MS): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delay);
    return () => clearTimeout(timer);
  }, [value, delay]);
  return settled;
}
