// The device's lock: none, or a PIN, password or drawn pattern of the kinds its
// category allows. A lock already stored stays unless a new one is entered.
import { useEffect, useRef } from "react";
import {
  PASSCODE_KINDS_BY_CATEGORY,
  passcodeKindLabels,
  type DeviceCategory,
  type PasscodeKind,
} from "../domain/vocabulary";
import { ChoiceGroup } from "../ui/FormKit";
import { formStyles } from "../ui/formStyles";
import type { PasscodeInput } from "./formModel";
import { PatternPad } from "./PatternPad";
import { parsePattern } from "./pattern";
import { lockTexts } from "./texts";

export interface LockFieldProps {
  category: DeviceCategory;
  value: PasscodeInput | null;
  onChange: (value: PasscodeInput | null) => void;
  stored?: boolean;
  error?: boolean;
}

const NONE = "none";

export function LockField({ category, value, onChange, stored = false, error = false }: LockFieldProps) {
  const kinds = PASSCODE_KINDS_BY_CATEGORY[category];
  if (kinds.length === 0) return null;
  const options = [
    { value: NONE, label: lockTexts.none },
    ...kinds.map((kind) => ({ value: kind, label: passcodeKindLabels[kind] })),
  ];
  const keptStored = stored && value !== null && value.value === "";
  return (
    <div className="rp-lock">
      <ChoiceGroup
        label={lockTexts.label}
        options={options}
        value={value?.kind ?? NONE}
        onChange={(choice) => onChange(choice === NONE ? null : { kind: choice as PasscodeKind, value: "" })}
      />
      {keptStored && <p className="rp-hint">{lockTexts.stored}</p>}
      {value?.kind === "pattern" && (
        <div className="rp-lock-pattern">
          <PatternPad value={value.value} onChange={(pattern) => onChange({ kind: "pattern", value: pattern })} />
          <div className="rp-lock-side">
            <span>{lockTexts.hints.pattern}</span>
            {value.value !== "" && (
              <>
                <span>{lockTexts.dots(parsePattern(value.value).length)}</span>
                <button
                  type="button"
                  className={formStyles.link}
                  onClick={() => onChange({ kind: "pattern", value: "" })}
                >
                  {lockTexts.clear}
                </button>
              </>
            )}
          </div>
        </div>
      )}
      {(value?.kind === "pin" || value?.kind === "password") && (
        <LockInput key={value.kind} kind={value.kind} value={value.value} stored={keptStored} onChange={onChange} />
      )}
      {error && value && (
        <p className="rp-error" role="alert">
          {lockTexts.error} {lockTexts.hints[value.kind]}
        </p>
      )}
    </div>
  );
}

function LockInput({
  kind,
  value,
  stored,
  onChange,
}: {
  kind: "pin" | "password";
  value: string;
  stored: boolean;
  onChange: (value: PasscodeInput) => void;
}) {
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (!stored) ref.current?.focus();
    // Focus once when the input appears, not on every keystroke.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return (
    <input
      ref={ref}
      className="ui-input mono ui-input-mono"
      aria-label={`${lockTexts.label}: ${passcodeKindLabels[kind]}`}
      value={value}
      maxLength={64}
      inputMode={kind === "pin" ? "numeric" : undefined}
      autoComplete="off"
      placeholder={stored ? lockTexts.storedPlaceholder : lockTexts.hints[kind]}
      onChange={(event) => {
        const typed = event.target.value;
        onChange({ kind, value: kind === "pin" ? typed.replace(/\D/g, "") : typed });
      }}
    />
  );
}
