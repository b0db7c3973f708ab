// What the registry lookups found for each IMEI of a device, with a re-check, and
// the manual path: look the IMEI up on e-Devlet yourself and mark what you saw.
import { useState } from "react";
import { dateTime } from "../domain/dates";
import { registryResultLabels, REGISTRY_RESULTS, type RegistryResult } from "../domain/vocabulary";
import { eDevletImeiPage, openExternal } from "../data/links";
import { Button, cx } from "../ui/FormKit";
import { imeiGroups, registryModelLine } from "./registryText";
import { registryTexts as T } from "./texts";
import type { ImeiRegistry, RegistryOutcome } from "./useImeiRegistry";
import { anyStolen, shownRegistryResult, type RegistryView } from "./verdict";
import "./registry.css";

/** A lookup's outcome, or a mark set by hand (no status text). */
export type RegistryEntry = RegistryOutcome | { imei: string; result: RegistryResult; statusText?: undefined };

const MARKS: Record<RegistryResult | "none", { sign: string; tone: "ok" | "warn" | "bad" }> = {
  registered: { sign: "✓", tone: "ok" },
  unregistered: { sign: "!", tone: "warn" },
  stolen: { sign: "✕", tone: "bad" },
  none: { sign: "?", tone: "warn" },
};

export interface ImeiRegistryCheckProps {
  imeis: readonly string[];
  value: Readonly<Record<string, RegistryEntry>>;
  onChange(next: Record<string, RegistryEntry>): void;
  queries: Pick<ImeiRegistry, "views" | "recheck">;
}

export function ImeiRegistryCheck({ imeis, value, onChange, queries }: ImeiRegistryCheckProps) {
  const stolen = anyStolen(imeis, value, queries.views);
  const mark = (imei: string, result: RegistryResult | null) => {
    const next = { ...value };
    if (result === null) delete next[imei];
    else next[imei] = { imei, result };
    onChange(next);
  };
  return (
    <div className="registry-check">
      {stolen && (
        <p className="registry-stolen" role="alert">
          {T.stolenBlock}
        </p>
      )}
      {imeis.length === 0 && <p className="registry-muted">{T.noImei}</p>}
      {imeis.map((imei, index) => (
        <ImeiRegistryRow
          key={imei}
          label={imeis.length === 1 ? T.imei : `${T.imei} ${index + 1}`}
          imei={imei}
          view={queries.views[imei]}
          entry={value[imei]}
          onRecheck={() => queries.recheck(imei)}
          onMark={(result) => mark(imei, result)}
        />
      ))}
    </div>
  );
}

export interface ImeiRegistryRowProps {
  label: string;
  imei: string;
  view: RegistryView | undefined;
  entry: RegistryEntry | undefined;
  onRecheck(): void;
  onMark(result: RegistryResult | null): void;
}

export function ImeiRegistryRow({ label, imei, view, entry, onRecheck, onMark }: ImeiRegistryRowProps) {
  const [manualOpened, setManualOpened] = useState(false);
  const [details, setDetails] = useState(false);
  const running = view?.status === "pending";
  const evidence = entry?.statusText !== undefined ? entry : view?.status === "done" ? view : undefined;
  const unclassified = view?.status === "done" && !view.result && entry?.statusText === undefined;
  const failed = view?.status === "failed" && !entry;
  const manual = manualOpened || (entry !== undefined && entry.statusText === undefined);
  const statusText = evidence?.statusText;
  const result = shownRegistryResult(entry, view);
  const modelLine = registryModelLine(evidence?.model);
  const markOf = MARKS[result ?? "none"];

  const openManual = () => {
    navigator.clipboard?.writeText(imei).catch(() => {});
    setManualOpened(true);
    openExternal(eDevletImeiPage);
  };

  return (
    <div className="registry-row">
      <div className="registry-head">
        <span className="registry-label">{label}</span>
        <span className="registry-imei">{imeiGroups(imei)}</span>
        <Button
          kind="ghost"
          title={T.recheckTitle}
          aria-label={`${label}: ${T.recheckTitle}`}
          disabled={running}
          onClick={onRecheck}
        >
          {T.recheck}
        </Button>
      </div>
      {statusText !== undefined ? (
        <div className="registry-found">
          <span className={cx("registry-mark", `registry-mark-${markOf.tone}`)} aria-hidden="true">
            {markOf.sign}
          </span>
          <div className="registry-text">
            <strong>
              {statusText.trim() === T.notFoundStatus
                ? T.notFound
                : result
                  ? registryResultLabels[result]
                  : T.unclassified}
            </strong>
            {result ? modelLine && <span> {T.modelPrefix + modelLine}</span> : <span> {statusText}</span>}
            <p className="registry-muted">{evidence?.checkedAt ? dateTime(evidence.checkedAt) : ""}</p>
            <button type="button" className="registry-toggle" onClick={() => setDetails((open) => !open)}>
              {details ? T.hideDetails : T.showDetails}
            </button>
            {details && (
              <p className="registry-details">{[statusText, evidence?.model].filter((part) => part).join(" · ")}</p>
            )}
          </div>
        </div>
      ) : running ? (
        <p className="registry-muted">{T.running}</p>
      ) : failed ? (
        <p className="registry-failed">
          {T.failed} · {T.failedDetail}
        </p>
      ) : manual ? null : (
        <p className="registry-muted">{T.waiting}</p>
      )}
      {(failed || unclassified) && !manual && (
        <div className="registry-actions">
          {failed && (
            <Button kind="second" onClick={onRecheck}>
              {T.retry}
            </Button>
          )}
          <Button kind="second" onClick={openManual}>
            {T.manual}
          </Button>
        </div>
      )}
      {manual && entry?.statusText === undefined && (
        <div className="registry-manual">
          <p className="registry-muted">{T.manualHint}</p>
          <div className="registry-chips">
            {REGISTRY_RESULTS.map((choice) => (
              <button
                key={choice}
                type="button"
                className={cx("registry-chip", entry?.result === choice && "registry-chip-on")}
                aria-pressed={entry?.result === choice}
                onClick={() => onMark(entry?.result === choice ? null : choice)}
              >
                {registryResultLabels[choice]}
              </button>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
