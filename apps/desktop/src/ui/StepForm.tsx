// The frame of the step forms: steps on the left, a sticky summary on the
// right whose lines jump to their steps and whose button saves (also on Ctrl+Enter).
import type { ReactNode } from "react";
import { Button, cx } from "./FormKit";
import { useSaveKey } from "./saveKey";
import { kitTexts } from "./texts";

export type StepState = "done" | "todo" | "warn" | "bad" | "wait" | "skip";

export interface SummaryLine {
  /** The id of the step to scroll to; "#" and a suffix may follow to keep lines of one step apart. */
  id: string;
  label: ReactNode;
  value?: ReactNode;
  state: StepState;
}

const MARKS: Record<Exclude<StepState, "todo">, string> = {
  done: "✓",
  warn: "!",
  bad: "✕",
  wait: "…",
  skip: "–",
};

/** A step to do shows its number; a step without one (the branch) an empty mark. */
export function stepMarkText(state: StepState, position: number | null): string {
  if (state !== "todo") return MARKS[state];
  return position === null ? "" : String(position);
}

/** The branch step stands before the numbered steps and carries no number. */
const UNNUMBERED_STEP = "step-branch";

/**
 * The number of the step each summary line belongs to, so that the summary reads
 * the same numbers as the step cards: lines of one step share its number.
 */
export function summaryNumbers(lines: readonly Pick<SummaryLine, "id">[]): (number | null)[] {
  const steps: string[] = [];
  return lines.map((line) => {
    const step = line.id.split("#")[0];
    if (step === UNNUMBERED_STEP) return null;
    if (!steps.includes(step)) steps.push(step);
    return steps.indexOf(step) + 1;
  });
}

export function StepMark({ state, position, small }: { state: StepState; position: number | null; small?: boolean }) {
  return (
    <span className={cx("ui-step-mark", `ui-step-${state}`, small && "ui-step-mark-small")} aria-hidden="true">
      {stepMarkText(state, position)}
    </span>
  );
}

export function StepPage({ title, aside, children }: { title: ReactNode; aside?: ReactNode; children?: ReactNode }) {
  return (
    <div className="ui-step-page">
      <div className="ui-step-page-head">
        <h1 className="ui-step-page-title">{title}</h1>
        {aside && <div className="ui-step-page-aside">{aside}</div>}
      </div>
      {children}
    </div>
  );
}

export function StepLayout({ children }: { children?: ReactNode }) {
  return <div className="ui-step-layout">{children}</div>;
}

export function StepList({ children }: { children?: ReactNode }) {
  return <div className="ui-step-list">{children}</div>;
}

export interface StepProps {
  id: string;
  number: number;
  title: ReactNode;
  state: StepState;
  children?: ReactNode;
}

export function Step({ id, number, title, state, children }: StepProps) {
  const headingId = `${id}-title`;
  return (
    <section id={id} className="ui-step" aria-labelledby={headingId}>
      <h2 id={headingId} className="ui-step-head">
        <StepMark state={state} position={number} />
        <span className="ui-step-title">{title}</span>
      </h2>
      {children}
    </section>
  );
}

export function scrollToStep(lineId: string): void {
  const stepId = lineId.split("#")[0];
  document.getElementById(stepId)?.scrollIntoView({ behavior: "smooth", block: "start" });
}

export interface SummaryAction {
  label: ReactNode;
  disabled?: boolean;
  onClick: () => void;
  tooltip?: string;
}

export interface StepSummaryProps {
  title: ReactNode;
  lines: readonly SummaryLine[];
  extra?: ReactNode;
  note?: ReactNode;
  error?: ReactNode;
  action: SummaryAction;
  secondary?: { label: ReactNode; onClick: () => void; disabled?: boolean };
}

export function StepSummary({ title, lines, extra, note, error, action, secondary }: StepSummaryProps) {
  useSaveKey(action.onClick, !action.disabled);
  const numbers = summaryNumbers(lines);
  return (
    <aside className="ui-summary">
      <h2 className="ui-summary-title">{title}</h2>
      <div className="ui-summary-lines">
        {lines.map((line, index) => (
          <button key={line.id} type="button" className="ui-summary-line" onClick={() => scrollToStep(line.id)}>
            <StepMark state={line.state} position={numbers[index]} small />
            <span className="ui-summary-label">{line.label}</span>
            {line.value !== undefined && line.value !== null && line.value !== "" ? (
              <span className="ui-summary-value">{line.value}</span>
            ) : (
              <span className="ui-summary-value ui-summary-none">—</span>
            )}
          </button>
        ))}
      </div>
      {extra}
      {error ? (
        <p className="ui-summary-error" role="alert">
          {error}
        </p>
      ) : (
        note && <p className="ui-summary-note">{note}</p>
      )}
      <div className="ui-summary-actions">
        <Button
          className="ui-summary-action"
          disabled={action.disabled}
          onClick={action.onClick}
          title={action.tooltip ?? kitTexts.saveKey}
        >
          {action.label}
        </Button>
        {secondary && (
          <Button kind="ghost" onClick={secondary.onClick} disabled={secondary.disabled}>
            {secondary.label}
          </Button>
        )}
      </div>
    </aside>
  );
}
