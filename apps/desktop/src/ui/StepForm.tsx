// The frame of the step forms: steps on the left, a sticky summary on the
// right whose lines jump to their steps.
import type { ReactNode } from "react";
import { Button, cx } from "./FormKit";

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

export function stepMarkText(state: StepState, position: number): string {
  return state === "todo" ? String(position) : MARKS[state];
}

export function StepMark({ state, position, small }: { state: StepState; position: number; small?: boolean }) {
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
  return (
    <aside className="ui-summary">
      <h2 className="ui-summary-title">{title}</h2>
      <div className="ui-summary-lines">
        {lines.map((line, index) => (
          <button key={line.id} type="button" className="ui-summary-line" onClick={() => scrollToStep(line.id)}>
            <StepMark state={line.state} position={index + 1} small />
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
      <Button className="ui-summary-action" disabled={action.disabled} onClick={action.onClick} title={action.tooltip}>
        {action.label}
      </Button>
      {secondary && (
        <Button kind="ghost" onClick={secondary.onClick} disabled={secondary.disabled}>
          {secondary.label}
        </Button>
      )}
    </aside>
  );
}
