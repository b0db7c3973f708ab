// The owner's export: what the file holds, the national-ID toggle, progress with a
// way out at any moment, and where the file went.
import { useEffect, useRef, useState } from "react";
import { invokeCommand } from "../data/bridge";
import { useReadyShop } from "../data/shop";
import { Dialog } from "../ui/Dialog";
import { Button, FormError, Toggle } from "../ui/FormKit";
import { exportData, SaveFailure, type ExportProgress } from "./exportData";
import { exportTexts } from "./texts";
import "./export.css";

type Phase =
  { step: "ready" } | { step: "running"; progress: ExportProgress | null } | { step: "done"; path: string | null };

const sizeFormat = new Intl.NumberFormat("tr-TR", { maximumFractionDigits: 1, minimumFractionDigits: 1 });

/** "190 KB", "10,0 MB". */
export function formatSize(bytes: number): string {
  if (bytes < 1024 * 1024) return `${Math.max(0, Math.round(bytes / 1024))} KB`;
  return `${sizeFormat.format(bytes / (1024 * 1024))} MB`;
}

export function progressText(progress: ExportProgress): string {
  if (!progress.total) return exportTexts.received(formatSize(progress.received));
  const percent = Math.min(100, Math.floor((progress.received / progress.total) * 100));
  return exportTexts.receivedOf(formatSize(progress.received), formatSize(progress.total), percent);
}

export function ExportDialog({ onClose }: { onClose: () => void }) {
  const { shopId, branch } = useReadyShop();
  const [nationalIds, setNationalIds] = useState(false);
  // What the last attempt failed at: fetching the file, or saving it on this computer.
  const [failure, setFailure] = useState<"fetch" | "save" | null>(null);
  const [phase, setPhase] = useState<Phase>({ step: "ready" });
  const controller = useRef<AbortController | null>(null);

  // Leaving the dialog by any road ends a download that is still running.
  useEffect(() => () => controller.current?.abort(), []);

  const start = () => {
    const own = new AbortController();
    controller.current = own;
    setFailure(null);
    setPhase({ step: "running", progress: null });
    exportData(shopId, nationalIds, {
      signal: own.signal,
      onProgress: (progress) => !own.signal.aborted && setPhase({ step: "running", progress }),
    }).then(
      (path) => {
        if (!own.signal.aborted) setPhase({ step: "done", path });
      },
      (error: unknown) => {
        if (own.signal.aborted) return; // a cancel is no failure
        setFailure(error instanceof SaveFailure ? "save" : "fetch");
        setPhase({ step: "ready" });
      },
    );
  };

  const cancel = () => {
    controller.current?.abort();
    controller.current = null;
    setPhase({ step: "ready" });
  };

  const close = () => {
    controller.current?.abort();
    onClose();
  };

  const reveal = (path: string) => {
    invokeCommand("plugin:opener|reveal_item_in_dir", { paths: [path] }).catch(() => {});
  };

  const running = phase.step === "running";
  return (
    <Dialog open onClose={close} title={exportTexts.title}>
      <div className="export-body">
        <p>{exportTexts.body}</p>
        <p className="export-scope">{branch ? exportTexts.branchScope(branch.name) : exportTexts.allBranches}</p>
        {phase.step === "done" ? (
          <div className="export-done" role="status">
            <p className="export-saved">{exportTexts.saved}</p>
            {phase.path && <p className="mono export-path">{phase.path}</p>}
            <div className="export-actions">
              {phase.path && (
                <Button kind="second" onClick={() => reveal(phase.path as string)}>
                  {exportTexts.reveal}
                </Button>
              )}
              <Button onClick={close}>{exportTexts.close}</Button>
            </div>
          </div>
        ) : (
          <>
            <Toggle
              title={exportTexts.nationalIds}
              sub={exportTexts.nationalIdsSub}
              on={nationalIds}
              onChange={setNationalIds}
              disabled={running}
            />
            <p className="muted">{exportTexts.noPasscodes}</p>
            {running && <ProgressLine progress={phase.progress} />}
            {failure && <FormError text={failure === "save" ? exportTexts.saveFailed : exportTexts.failed} />}
            <div className="export-actions">
              {running && (
                // Takes the focus from the start button it disables, so Escape still reaches the dialog.
                <Button kind="second" onClick={cancel} autoFocus>
                  {exportTexts.cancel}
                </Button>
              )}
              <Button onClick={start} disabled={running}>
                {running ? exportTexts.running : exportTexts.start}
              </Button>
            </div>
          </>
        )}
      </div>
    </Dialog>
  );
}

function ProgressLine({ progress }: { progress: ExportProgress | null }) {
  const percent = progress?.total ? Math.min(100, (progress.received / progress.total) * 100) : null;
  return (
    <div className="export-progress">
      <div
        className={percent === null ? "export-bar export-bar-busy" : "export-bar"}
        role="progressbar"
        aria-label={exportTexts.progressLabel}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent === null ? undefined : Math.floor(percent)}
      >
        <span className="export-bar-fill" style={percent === null ? undefined : { width: `${percent}%` }} />
      </div>
      <span className="export-progress-text" aria-live="polite">
        {progress ? progressText(progress) : exportTexts.running}
      </span>
    </div>
  );
}
