// This computer's print settings. Every control saves at once; "Tamam" only closes.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useId, useRef, useState } from "react";
import { isShell } from "../data/bridge";
import { Dialog } from "../ui/Dialog";
import { Button, ChoiceGroup, cx, TextField } from "../ui/FormKit";
import { PrintCounterSlot } from "./PrintCounterSlot";
import { printersQuery, printerStatusQuery, printRaw } from "./printers";
import { RollSizeField } from "./RollSizeField";
import { isValidTarget, updateLabelSetup, updatePrintSettings, usePrintSettings, type PrintTarget } from "./settings";
import { darknessCaption, printTexts as t } from "./texts";
import { CALIBRATE_ZPL, zplTestLabel } from "./zpl";
import "./printing.css";

export const NETWORK_CHOICE = "__network__";

/** The printer select's value for a target. */
export function targetChoice(target: PrintTarget | null): string {
  if (target?.kind === "system") return target.name;
  if (target?.kind === "network") return NETWORK_CHOICE;
  return "";
}

/** The target a choice of the printer select saves; the network choice keeps a host only from a network target. */
export function targetOfChoice(choice: string, current: PrintTarget | null): PrintTarget | null {
  if (choice === NETWORK_CHOICE) return { kind: "network", host: current?.kind === "network" ? current.host : "" };
  if (choice === "") return null;
  return { kind: "system", name: choice };
}

export type Outcome = { kind: "progress" | "done" | "error"; text: string } | null;

export function OutcomeLine({ outcome }: { outcome: Outcome }) {
  if (!outcome) return null;
  const failed = outcome.kind === "error";
  return (
    <p className={cx("pr-line", failed && "pr-line-error")} role={failed ? "alert" : "status"}>
      {outcome.text}
    </p>
  );
}

export interface PrintSettingsDialogProps {
  onClose: () => void;
}

export function PrintSettingsDialog({ onClose }: PrintSettingsDialogProps) {
  const settings = usePrintSettings();
  const shell = isShell();
  const zpl = settings.labelMode !== "dialog";
  return (
    <Dialog open wide onClose={onClose} title={t.settingsTitle}>
      <ChoiceGroup
        label={t.labelMode}
        options={[
          { value: "zpl", label: t.modes.zpl },
          { value: "dialog", label: t.modes.dialog },
        ]}
        value={settings.labelMode}
        onChange={(labelMode) => updatePrintSettings({ labelMode })}
      />
      <p className="pr-hint">{settings.labelMode === "dialog" ? t.modeHint.dialog : t.modeHint.zpl}</p>
      {zpl && shell && <ZplSettings />}
      {zpl && !shell && <p className="pr-hint">{t.appOnly}</p>}
      {shell && <PrintCounterSlot />}
      <div className="pr-done">
        <Button onClick={onClose}>{t.done}</Button>
      </div>
    </Dialog>
  );
}

function ZplSettings() {
  const { target, setup } = usePrintSettings();
  const usable = isValidTarget(target);
  const [outcome, setOutcome] = useState<Outcome>(null);
  const [sending, setSending] = useState(false);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const send = async (data: string, doneText: string) => {
    if (!isValidTarget(target) || sending) return;
    setSending(true);
    setOutcome({ kind: "progress", text: t.printing });
    try {
      await printRaw(target, data);
      if (alive.current) setOutcome({ kind: "done", text: doneText });
    } catch (error) {
      if (alive.current) setOutcome({ kind: "error", text: (error as Error).message });
    } finally {
      if (alive.current) setSending(false);
    }
  };

  return (
    <>
      <PrinterSelect target={target} />
      {usable && <PrinterStatusLine target={target} />}
      {target?.kind === "network" && <HostField host={target.host} />}
      <fieldset className="pr-roll">
        <legend>{t.setup}</legend>
        <div className="pr-roll-size">
          <RollSizeField label={t.width} value={setup.widthMm} onSave={(widthMm) => updateLabelSetup({ widthMm })} />
          <RollSizeField
            label={t.height}
            value={setup.heightMm}
            onSave={(heightMm) => updateLabelSetup({ heightMm })}
          />
        </div>
        <ChoiceGroup
          label={t.media}
          options={[
            { value: "direct", label: t.direct },
            { value: "ribbon", label: t.ribbon },
          ]}
          value={setup.media}
          onChange={(media) => updateLabelSetup({ media })}
        />
        <DarknessSlider value={setup.darkness} />
        <ChoiceGroup
          label={t.dpi}
          options={[
            { value: "203", label: t.dpi203 },
            { value: "300", label: t.dpi300 },
          ]}
          value={String(setup.dpi)}
          onChange={(dpi) => updateLabelSetup({ dpi: Number(dpi) })}
        />
      </fieldset>
      <div className="pr-actions">
        <Button kind="second" disabled={!usable || sending} onClick={() => send(zplTestLabel(setup), t.printed)}>
          {t.test}
        </Button>
        <Button kind="second" disabled={!usable || sending} onClick={() => send(CALIBRATE_ZPL, t.calibrated)}>
          {t.calibrate}
        </Button>
      </div>
      <p className="pr-hint">{t.calibrateHint}</p>
      <OutcomeLine outcome={outcome} />
    </>
  );
}

function PrinterSelect({ target }: { target: PrintTarget | null }) {
  const id = useId();
  const printers = useQuery(printersQuery());
  const names = printers.data ?? [];
  const chosen = targetChoice(target);
  // A stored queue that the system no longer lists still shows as chosen.
  const shown = target?.kind === "system" && !names.includes(target.name) ? [target.name, ...names] : names;
  return (
    <>
      <div className="pr-select-field">
        <label className="ui-field-caption" htmlFor={id}>
          {t.printer}
        </label>
        <select
          id={id}
          className="pr-select"
          value={chosen}
          onChange={(event) => updatePrintSettings({ target: targetOfChoice(event.target.value, target) })}
        >
          <option value="">{t.pickPrinter}</option>
          {shown.map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
          <option value={NETWORK_CHOICE}>{t.network}</option>
        </select>
      </div>
      {printers.isSuccess && printers.data.length === 0 && <p className="pr-hint">{t.noPrinters}</p>}
    </>
  );
}

export function PrinterStatusLine({ target }: { target: PrintTarget }) {
  const status = useQuery(printerStatusQuery(target));
  const answered = status.isSuccess;
  const problem = status.data ?? null;
  const tone = !answered ? "" : problem ? "pr-status-problem" : "pr-status-ready";
  return (
    <div className={cx("pr-status", tone)} role="status" data-testid="printer-status">
      <span className="pr-status-dot" aria-hidden="true" />
      <span>{!answered ? t.printerChecking : (problem ?? t.printerReady)}</span>
    </div>
  );
}

function HostField({ host }: { host: string }) {
  // The field keeps what was typed; the saved host is the entry trimmed.
  const [entry, setEntry] = useState(host);
  useEffect(() => {
    setEntry((typed) => (typed.trim() === host ? typed : host));
  }, [host]);
  return (
    <TextField
      label={t.network}
      mono
      placeholder={t.networkHint}
      value={entry}
      autoComplete="off"
      spellCheck={false}
      onChange={(text) => {
        setEntry(text);
        updatePrintSettings({ target: { kind: "network", host: text.trim() } });
      }}
    />
  );
}

function DarknessSlider({ value }: { value: number }) {
  const id = useId();
  return (
    <div className="pr-slider">
      <label className="ui-field-caption" htmlFor={id}>
        {darknessCaption(value)}
      </label>
      <input
        id={id}
        type="range"
        min={-30}
        max={30}
        step={5}
        value={value}
        onChange={(event) => updateLabelSetup({ darkness: Number(event.target.value) })}
      />
    </div>
  );
}
