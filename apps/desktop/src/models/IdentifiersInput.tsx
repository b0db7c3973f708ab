// IMEIs and serial number of a new device: each field read by the identifier
// rules, each valid reading looked up once so a device on record is reused.
// A lookup answer counts only while its identifier is still the field's reading.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { errorMessage } from "../data/errors";
import { carriesImei, type DeviceCategory } from "../domain/vocabulary";
import { Button, FormError, TextField } from "../ui/FormKit";
import { lookupIdentifier } from "./api";
import {
  identifierMessage,
  identifierReadings,
  readIdentifier,
  sameIdentifier,
  type DeviceIdentifier,
} from "./deviceChoice";
import type { DeviceSummary } from "./api";
import { pickerTexts } from "./texts";

export const SERIAL_LOOKUP_DELAY_MS = 700;

type Field = "imei1" | "imei2" | "serial";
type Texts = Record<Field, string>;
type Readings = Record<Field, DeviceIdentifier | null>;

export interface IdentifiersInputProps {
  shopId: string;
  category: DeviceCategory;
  identifiers: readonly DeviceIdentifier[];
  onChange: (identifiers: DeviceIdentifier[]) => void;
  onKnown: (device: DeviceSummary) => void;
}

interface Notice {
  identifier: DeviceIdentifier;
  device: DeviceSummary;
  repairs: number;
}

const kindOf = (field: Field) => (field === "serial" ? "serial" : "imei");

function initialTexts(identifiers: readonly DeviceIdentifier[]): Texts {
  const imeis = identifiers.filter((i) => i.kind === "imei");
  return {
    imei1: imeis[0]?.value ?? "",
    imei2: imeis[1]?.value ?? "",
    serial: identifiers.find((i) => i.kind === "serial")?.value ?? "",
  };
}

const readAll = (texts: Texts): Readings => ({
  imei1: readIdentifier("imei", texts.imei1),
  imei2: readIdentifier("imei", texts.imei2),
  serial: readIdentifier("serial", texts.serial),
});

/** A scanner ends its text with Return: in these fields it must not send the form around them. */
export function holdScannerReturn(event: KeyboardEvent<HTMLInputElement>) {
  if (event.key === "Enter") event.preventDefault();
}

export function IdentifiersInput({ shopId, category, identifiers, onChange, onKnown }: IdentifiersInputProps) {
  const withImei = carriesImei(category);
  const fields: Field[] = withImei ? ["imei1", "imei2", "serial"] : ["serial"];
  const [texts, setTexts] = useState<Texts>(() => initialTexts(identifiers));
  const [left, setLeft] = useState<Record<Field, boolean>>({ imei1: false, imei2: false, serial: false });
  const [notice, setNotice] = useState<Notice | null>(null);
  const [lookupError, setLookupError] = useState<string | null>(null);
  const readings = useRef<Readings>(readAll(texts));
  const inFlight = useRef<Partial<Record<Field, AbortController>>>({});
  const serialTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  // Closing the input drops the pending serial lookup and every answer still on its way.
  useEffect(
    () => () => {
      clearTimeout(serialTimer.current);
      for (const controller of Object.values(inFlight.current)) controller?.abort();
    },
    [],
  );

  const lookUp = (field: Field, identifier: DeviceIdentifier) => {
    setLookupError(null);
    inFlight.current[field]?.abort();
    const controller = new AbortController();
    inFlight.current[field] = controller;
    const current = () => !controller.signal.aborted && sameIdentifier(readings.current[field], identifier);
    lookupIdentifier(shopId, identifier.value, controller.signal)
      .then(
        (answer) => {
          if (current() && answer.item) setNotice({ identifier, device: answer.item, repairs: answer.repairs.length });
        },
        (error: unknown) => {
          if (current()) setLookupError(errorMessage(error));
        },
      )
      .finally(() => {
        if (inFlight.current[field] === controller) delete inFlight.current[field];
      });
  };

  const change = (field: Field, text: string) => {
    const before = readings.current[field];
    const nextTexts = { ...texts, [field]: text };
    const now = readIdentifier(kindOf(field), text);
    readings.current = { ...readings.current, [field]: now };
    setTexts(nextTexts);
    setLeft((state) => ({ ...state, [field]: false }));

    const list = identifierReadings(fields.map((f) => readings.current[f]));
    onChange(list);
    if (notice && !list.some((i) => sameIdentifier(i, notice.identifier))) setNotice(null);

    if ((before === null && now === null) || sameIdentifier(before, now)) {
      // Still the same serial: the lookup waits for the last key.
      if (field === "serial" && serialTimer.current !== undefined && now) scheduleSerial(now);
      return;
    }
    // The field reads something else now: an answer for the old reading is of no use.
    inFlight.current[field]?.abort();
    delete inFlight.current[field];
    clearTimeout(serialTimer.current);
    serialTimer.current = undefined;
    if (!now) return;
    const elsewhere = fields.some((f) => f !== field && sameIdentifier(readings.current[f], now));
    if (elsewhere) return;
    if (field === "serial") scheduleSerial(now);
    else lookUp(field, now);
  };

  const scheduleSerial = (identifier: DeviceIdentifier) => {
    clearTimeout(serialTimer.current);
    serialTimer.current = setTimeout(() => {
      serialTimer.current = undefined;
      lookUp("serial", identifier);
    }, SERIAL_LOOKUP_DELAY_MS);
  };

  const labels: Record<Field, string> = {
    imei1: pickerTexts.imei1,
    imei2: pickerTexts.imei2,
    serial: pickerTexts.serial,
  };
  const taken = identifierReadings(fields.map((f) => readings.current[f]));

  return (
    <div className="md-identifiers">
      <div className="md-identifier-grid">
        {fields.map((field) => (
          <TextField
            key={field}
            label={labels[field]}
            mono
            value={texts[field]}
            inputMode={field === "serial" ? undefined : "numeric"}
            placeholder={field === "serial" ? undefined : pickerTexts.imeiPlaceholder}
            autoComplete="off"
            spellCheck={false}
            onChange={(text) => change(field, text)}
            onBlur={() => setLeft((state) => ({ ...state, [field]: true }))}
            onKeyDown={holdScannerReturn}
            error={identifierMessage(
              kindOf(field),
              texts[field],
              left[field],
              field === "imei2" ? texts.imei1 : undefined,
            )}
          />
        ))}
      </div>
      {withImei && <p className="muted">{pickerTexts.scanHint}</p>}
      {taken.length === 0 && <p className="md-warning">{pickerTexts.noIdentifier}</p>}
      <FormError text={lookupError} />
      {notice && (
        <div className="md-known" role="status">
          <span>
            {pickerTexts.known}
            {notice.device.device}
            {notice.repairs > 0 && ` · ${notice.repairs}${pickerTexts.repairsAfter}`}
          </span>
          <Button kind="second" onClick={() => onKnown(notice.device)}>
            {pickerTexts.useDevice}
          </Button>
        </div>
      )}
    </div>
  );
}
