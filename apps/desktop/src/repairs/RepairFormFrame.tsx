// What the new-ticket and edit-ticket forms share: the four steps (customer, device,
// faults, terms) with their marks, the summary with its action and cancel, the
// unsaved-changes guard, and leaving the form once it has done its work.
import { useEffect, type ReactNode } from "react";
import { useNavigate } from "react-router-dom";
import type { DeviceCategory } from "../domain/vocabulary";
import { Step, StepLayout, StepList, StepPage, StepSummary, type StepState, type SummaryLine } from "../ui/StepForm";
import { UnsavedChangesGuard } from "../ui/UnsavedChangesGuard";
import type { RepairForm, RepairFormCheck } from "./formModel";
import { FaultsStep, TermsStep } from "./steps";
import { formTexts } from "./texts";

/** The step marks of the two field steps and the "Eksik: " note. */
export function stepMarks(lines: readonly SummaryLine[]) {
  const state = (id: string) => lines.find((line) => line.id === id)?.state ?? "todo";
  const terms: StepState = state("step-terms") === "done" || state("step-terms#price") === "done" ? "done" : "skip";
  const todo = lines
    .filter((line) => line.state === "todo")
    .map((line) => (typeof line.label === "string" ? line.label : ""));
  return { state, terms, missing: todo.length > 0 ? formTexts.missing(todo) : null };
}

export interface RepairFormFrameProps {
  title: string;
  /** Typed changes that leaving would lose (the guard asks first). */
  guard: boolean;
  /** Where the form goes once its work is done, replacing it in the history; null while it stays. */
  leaveTo: string | null;
  /** Where cancel goes. */
  cancelTo: string;
  /** Above the first step (the branch of a new ticket). */
  before?: ReactNode;
  customer: ReactNode;
  device: ReactNode;
  /** Above the fault fields (the warranty question of a device back under warranty). */
  faultsLead?: ReactNode;
  /** Below the terms step (the handover of a device that has left). */
  after?: ReactNode;
  category: DeviceCategory | null;
  form: RepairForm;
  onForm: (next: RepairForm) => void;
  errors: RepairFormCheck | null;
  /** The ticket already holds a passcode or pattern. */
  storedLock?: boolean;
  lines: SummaryLine[];
  /** Under the summary lines. */
  extra?: ReactNode;
  error: string | null;
  action: { label: string; disabled: boolean; onClick: () => void };
}

export function RepairFormFrame(props: RepairFormFrameProps) {
  const { category, form, onForm, errors, lines, leaveTo } = props;
  const navigate = useNavigate();
  useEffect(() => {
    if (leaveTo) navigate(leaveTo, { replace: true });
  }, [leaveTo, navigate]);
  const marks = stepMarks(lines);
  const waiting = <p className="rp-waiting">{formTexts.afterDevice}</p>;

  return (
    <div className="rp-form">
      <UnsavedChangesGuard when={props.guard} />
      <StepPage title={props.title}>
        <StepLayout>
          <StepList>
            {props.before}
            <Step id="step-customer" number={1} title={formTexts.steps.customer} state={marks.state("step-customer")}>
              <div className="rp-card">{props.customer}</div>
            </Step>
            <Step id="step-device" number={2} title={formTexts.steps.device} state={marks.state("step-device")}>
              <div className="rp-card">{props.device}</div>
            </Step>
            <Step id="step-faults" number={3} title={formTexts.steps.faults} state={marks.state("step-faults")}>
              {props.faultsLead}
              {category ? <FaultsStep category={category} form={form} onChange={onForm} errors={errors} /> : waiting}
            </Step>
            <Step id="step-terms" number={4} title={formTexts.steps.terms} state={marks.terms}>
              {category ? (
                <TermsStep
                  category={category}
                  form={form}
                  onChange={onForm}
                  errors={errors}
                  storedLock={props.storedLock}
                />
              ) : (
                waiting
              )}
            </Step>
            {props.after}
          </StepList>
          <StepSummary
            title={formTexts.summary}
            lines={lines}
            extra={props.extra}
            error={props.error}
            note={marks.missing}
            action={{ ...props.action, tooltip: formTexts.saveTooltip }}
            secondary={{ label: formTexts.cancel, onClick: () => navigate(props.cancelTo) }}
          />
        </StepLayout>
      </StepPage>
    </div>
  );
}
