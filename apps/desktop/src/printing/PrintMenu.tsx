// The print menu of a repair: its label (also with Ctrl/Cmd+P), its service form,
// the caller's own buttons and this computer's print settings.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { Button } from "../ui/FormKit";
import { Card } from "../ui/pieces";
import { printHtml, repairLabelHtml, serviceFormHtml } from "./documents";
import { OutcomeLine, PrintSettingsDialog, type Outcome } from "./PrintSettingsDialog";
import { printRaw } from "./printers";
import { repairLabelData } from "../records/repairs/record";
import type { PrintableRepair } from "./repairShape";
import { getPrintSettings, isValidTarget } from "./settings";
import { printTexts as t } from "./texts";
import { buildZplLabel } from "./zpl";
import "./printing.css";

export interface PrintMenuProps {
  repair: PrintableRepair;
  shopName: string;
  /** "" when the repair's branch is not among the shop's. */
  branchName: string;
  pickupDays: number;
  /** The caller's own buttons, placed after the form's. */
  children?: ReactNode;
}

/** Ctrl+P or Cmd+P, whatever the letter's case or the keyboard layout. */
export function isPrintShortcut(event: KeyboardEvent): boolean {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return false;
  return event.key.toLowerCase() === "p" || event.code === "KeyP";
}

export function PrintMenu({ repair, shopName, branchName, pickupDays, children }: PrintMenuProps) {
  const [outcome, setOutcome] = useState<Outcome>(null);
  const [sending, setSending] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const inFlight = useRef(false);
  const alive = useRef(true);

  // The one key listener reads the latest repair and shop through this.
  const current = useRef({ repair, shopName });
  current.current = { repair, shopName };

  const printLabel = useRef(async () => {
    if (inFlight.current) return;
    const { repair: shown, shopName: shop } = current.current;
    const settings = getPrintSettings();
    if (settings.labelMode === "dialog") {
      printHtml(repairLabelHtml(shown, shop));
      return;
    }
    if (!isValidTarget(settings.target)) {
      setOutcome({ kind: "error", text: t.needPrinter });
      setSettingsOpen(true);
      return;
    }
    inFlight.current = true;
    setSending(true);
    setOutcome({ kind: "progress", text: t.printing });
    try {
      await printRaw(settings.target, buildZplLabel(repairLabelData(shown, shop), settings.setup));
      if (alive.current) setOutcome({ kind: "done", text: t.printed });
    } catch (error) {
      if (alive.current) setOutcome({ kind: "error", text: (error as Error).message });
    } finally {
      inFlight.current = false;
      if (alive.current) setSending(false);
    }
  }).current;

  useEffect(() => {
    alive.current = true;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isPrintShortcut(event)) return;
      // The webview's own print would print the whole screen.
      event.preventDefault();
      event.stopPropagation();
      // A held key repeats; one press is one label.
      if (event.repeat) return;
      void printLabel();
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => {
      alive.current = false;
      window.removeEventListener("keydown", onKeyDown, true);
    };
  }, [printLabel]);

  const printForm = () => printHtml(serviceFormHtml(repair, { name: shopName, branchName, pickupDays }));

  return (
    <Card title={t.title} className="pr-menu">
      <div className="pr-menu-row">
        <Button title={t.labelShortcut} disabled={sending} onClick={() => void printLabel()}>
          {sending ? t.printing : t.label}
        </Button>
        <Button kind="second" onClick={printForm}>
          {t.slip}
        </Button>
        {children}
        <Button kind="ghost" className="pr-menu-settings" onClick={() => setSettingsOpen(true)}>
          {t.settings}
        </Button>
      </div>
      <OutcomeLine outcome={outcome} />
      {settingsOpen && <PrintSettingsDialog onClose={() => setSettingsOpen(false)} />}
    </Card>
  );
}
