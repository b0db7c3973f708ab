// The print station's section of the print settings dialog: serving on or off,
// the branch served, who holds it now, and moving a branch held by another computer
// here only after the user agrees.
import { useId, useState } from "react";
import { errorMessage } from "../../data/errors";
import { useReadyShop } from "../../data/shop";
import { ConfirmDialog } from "../../ui/Dialog";
import { FormError, Toggle } from "../../ui/FormKit";
import { getPrintSettings, savePrintSettings, usePrintSettings, type PrintSettings } from "../settings";
import { fillText, printTexts as t } from "../texts";
import { releaseCounter, usePrintCounters, useTakeCounter } from "./counters";
import { counterText, isOwnCounter, type PrintCounter } from "./identity";
import { servableBranches, servedBranch } from "./PrintQueueServer";
import "./station.css";

interface MoveQuestion {
  counter: PrintCounter;
  settings: PrintSettings;
  /** The branch this computer gave up before asking; cancelling serves it again. */
  released: string | null;
}

export function PrintCounterSettings() {
  const shop = useReadyShop();
  const settings = usePrintSettings();
  const counters = usePrintCounters(shop.shopId);
  const take = useTakeCounter(shop.shopId);
  const [error, setError] = useState<string | null>(null);
  const [question, setQuestion] = useState<MoveQuestion | null>(null);
  const [changing, setChanging] = useState(false);
  const selectId = useId();

  const open = servableBranches(shop.branches);
  const served = servedBranch(shop.branches, settings.queueBranchId);
  const heldElsewhere = (branchId: string | null | undefined) =>
    branchId ? counters.data?.find((counter) => counter.branchId === branchId && !isOwnCounter(counter)) : undefined;
  const servedHolder = settings.serveQueue ? heldElsewhere(served?.id) : undefined;

  const change = async (changed: Partial<PrintSettings>) => {
    setError(null);
    const current = getPrintSettings();
    const next: PrintSettings = { ...current, ...changed };
    if (!next.queueBranchId) delete next.queueBranchId;
    const nextBranch = next.queueBranchId ?? (open.length === 1 ? open[0].id : null);
    const nowServed = current.serveQueue ? servedBranch(shop.branches, current.queueBranchId) : null;
    setChanging(true);
    try {
      // The old branch is given up first, so no computer serves two branches.
      const release = nowServed && (!next.serveQueue || nextBranch !== nowServed.id) ? nowServed.id : null;
      if (release) await releaseCounter(shop.shopId, release);
      const holder = next.serveQueue ? heldElsewhere(nextBranch) : undefined;
      if (holder) {
        setQuestion({ counter: holder, settings: next, released: release });
        return;
      }
      savePrintSettings(next);
      void counters.refetch();
    } finally {
      setChanging(false);
    }
  };

  // The settings stay as they were, so the branch given up before asking is served again.
  const cancelMove = () => {
    if (question?.released) take.mutate({ branchId: question.released, settings: getPrintSettings() });
    setQuestion(null);
  };

  const confirmMove = () => {
    if (!question) return;
    take.mutate(
      { branchId: question.counter.branchId, settings: question.settings },
      {
        onSuccess: () => {
          savePrintSettings(question.settings);
          setQuestion(null);
        },
        onError: (failure) => {
          setError(errorMessage(failure));
          setQuestion(null);
        },
      },
    );
  };

  return (
    <fieldset className="pc-section" data-testid="print-counter-settings">
      <legend>{t.queue}</legend>
      <Toggle
        title={t.serveQueue}
        sub={t.queueHint}
        on={settings.serveQueue}
        disabled={changing}
        onChange={(serveQueue) => void change({ serveQueue })}
      />
      {settings.serveQueue && open.length > 1 && (
        <div className="pr-select-field">
          <label className="ui-field-caption" htmlFor={selectId}>
            {t.queueBranch}
          </label>
          <select
            id={selectId}
            className="pr-select"
            value={served?.id ?? ""}
            disabled={changing}
            onChange={(event) => void change({ queueBranchId: event.target.value })}
          >
            <option value="">{t.noBranchChoice}</option>
            {open.map((branch) => (
              <option key={branch.id} value={branch.id}>
                {branch.name}
              </option>
            ))}
          </select>
        </div>
      )}
      {servedHolder && (
        <p className="pc-held">
          {t.heldBy} <strong>{counterText(servedHolder)}</strong>
        </p>
      )}
      {settings.serveQueue && settings.labelMode !== "zpl" && <FormError text={t.queueNeedsZpl} />}
      <FormError text={error} />
      <ConfirmDialog
        open={question !== null}
        title={t.takeTitle}
        body={question ? fillText(t.takeBody, { counter: counterText(question.counter) }) : ""}
        actionLabel={t.takeAction}
        pending={take.isPending}
        onCancel={cancelMove}
        onConfirm={confirmMove}
      />
    </fieldset>
  );
}
