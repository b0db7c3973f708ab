// A roll size in millimetres. While the user types, the field shows exactly what
// was typed and saves only a whole number already within the roll limits, so
// "100" can be typed through "1" and "10"; leaving the field saves the entry
// kept within the limits and shows it.
import { useEffect, useRef, useState } from "react";
import { TextField } from "../ui/FormKit";

export const ROLL_MIN_MM = 15;
export const ROLL_MAX_MM = 104;

/** A finished entry: the number kept within the limits, the smallest roll for anything unreadable. */
export function clampRollSize(entry: string): number {
  const value = Number(entry.trim().replace(",", "."));
  if (entry.trim() === "" || !Number.isFinite(value)) return ROLL_MIN_MM;
  return Math.min(ROLL_MAX_MM, Math.max(ROLL_MIN_MM, value));
}

/** An entry that may be saved while typing: a whole number within the limits. */
export function typedRollSize(entry: string): number | null {
  if (!/^\d+$/.test(entry.trim())) return null;
  const value = Number(entry.trim());
  return value >= ROLL_MIN_MM && value <= ROLL_MAX_MM ? value : null;
}

export interface RollSizeFieldProps {
  label: string;
  value: number;
  onSave: (value: number) => void;
}

export function RollSizeField({ label, value, onSave }: RollSizeFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const pending = useRef<string | null>(null);
  const save = useRef(onSave);
  save.current = onSave;

  const finish = () => {
    if (pending.current === null) return;
    const finished = clampRollSize(pending.current);
    pending.current = null;
    setDraft(null);
    save.current(finished);
  };

  // Closing the dialog while typing still saves the entry.
  useEffect(
    () => () => {
      if (pending.current !== null) save.current(clampRollSize(pending.current));
    },
    [],
  );

  return (
    <TextField
      label={label}
      type="number"
      inputMode="numeric"
      min={ROLL_MIN_MM}
      max={ROLL_MAX_MM}
      step={1}
      value={draft ?? String(value)}
      onChange={(entry) => {
        pending.current = entry;
        setDraft(entry);
        const typed = typedRollSize(entry);
        if (typed !== null) save.current(typed);
      }}
      onBlur={finish}
      onKeyDown={(event) => {
        if (event.key === "Enter") finish();
      }}
    />
  );
}
