// The sidebar's line about this computer's print station: what keeps it from
// printing, another computer serving the branch (with "Buraya al"), or ready.
import { useState } from "react";
import type { Branch } from "../../data/account";
import { errorMessage } from "../../data/errors";
import { useReadyShop } from "../../data/shop";
import { showToast } from "../../ui/toasts";
import { PrintSettingsDialog } from "../PrintSettingsDialog";
import { usePrintSettings, type PrintSettings } from "../settings";
import { fillText, printTexts as t } from "../texts";
import { usePrintCounterState, useTakeCounter, type PrintCounterState } from "./counters";
import { counterText, printerLabel, stationProblem } from "./identity";
import "./station.css";

/** Why this computer cannot print phone labels now, or null when nothing is in the way. */
export function panelStatus(branch: Branch | null, settings: PrintSettings, state: PrintCounterState): string | null {
  if (!branch) return t.status.noBranch;
  const problem = stationProblem(settings);
  if (problem) return t.status[problem];
  // Until the first connection opens the station is connecting too.
  if (state.connected !== true) return t.status.connecting;
  if (typeof state.offline === "string") return `${printerLabel(settings.target) ?? ""}: ${t.status.printer_offline}`;
  return null;
}

export function PrintCounterPanel({ branch }: { branch: Branch | null }) {
  const settings = usePrintSettings();
  const state = usePrintCounterState();
  const shop = useReadyShop();
  const take = useTakeCounter(shop.shopId);
  const [dialogOpen, setDialogOpen] = useState(false);
  const status = panelStatus(branch, settings, state);
  const heading = shop.branches.length > 1 && branch ? `${t.queueOn} · ${branch.name}` : t.queueOn;

  let face;
  if (status !== null) {
    face = (
      <button type="button" className="pc-panel pc-warn" title={t.settings} onClick={() => setDialogOpen(true)}>
        <span className="pc-dot" aria-hidden="true" />
        <span className="pc-text">
          <span className="pc-title">{heading}</span>
          <span className="pc-sub">{status}</span>
        </span>
      </button>
    );
  } else if (state.mine === false && state.counter && branch) {
    const counter = state.counter;
    const moveHere = () =>
      take.mutate(
        { branchId: branch.id, settings },
        { onError: (error) => void showToast({ ok: false, title: errorMessage(error) }) },
      );
    face = (
      <div className="pc-panel pc-elsewhere" title={counterText(counter)}>
        <span className="pc-dot" aria-hidden="true" />
        <span className="pc-text">
          <span className="pc-title">{fillText(t.status.elsewhere, { name: counter.name })}</span>
        </span>
        <button type="button" className="pc-move" disabled={take.isPending} onClick={moveHere}>
          {t.moveHere}
        </button>
      </div>
    );
  } else {
    face = (
      <button type="button" className="pc-panel pc-ready" title={t.settings} onClick={() => setDialogOpen(true)}>
        <span className="pc-dot" aria-hidden="true" />
        <span className="pc-text">
          <span className="pc-title">{heading}</span>
          <span className="pc-sub">{printerLabel(settings.target)}</span>
        </span>
      </button>
    );
  }

  return (
    <>
      <div className="pc-region" role="status" aria-live="polite" data-testid="print-counter-panel">
        {face}
      </div>
      {dialogOpen && <PrintSettingsDialog onClose={() => setDialogOpen(false)} />}
    </>
  );
}
