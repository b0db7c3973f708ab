// The branch step of a new entry's form and its line in the form's summary.
import { branchChoiceTexts, type BranchChoice } from "../data/branchChoice";
import { ChoiceGroup } from "./FormKit";
import type { SummaryLine } from "./StepForm";

/** The branch line of a step form's summary; none when no branch step is shown. */
export function branchSummaryLines(choice: BranchChoice): SummaryLine[] {
  if (!choice.needsPick) return [];
  const chosen = choice.open.find((b) => b.id === choice.branchId);
  return [
    { id: "step-branch", label: branchChoiceTexts.branch, value: chosen?.name ?? "", state: chosen ? "done" : "todo" },
  ];
}

const barStyle = {
  background: "var(--card)",
  borderRadius: "var(--r-card)",
  padding: "14px 20px",
} as const;

/** The branch step of an entry form; with a lock text the chosen branch is fixed. */
export function BranchBar({ choice, lockText }: { choice: BranchChoice; lockText?: string }) {
  if (!choice.needsPick) return null;
  const chosen = choice.open.find((b) => b.id === choice.branchId);
  if (lockText && chosen) {
    return (
      <div id="step-branch" style={barStyle}>
        {branchChoiceTexts.branch} <strong>{chosen.name}</strong>{" "}
        <span style={{ color: "var(--ink2)" }}>{lockText}</span>
      </div>
    );
  }
  return (
    <div id="step-branch" style={barStyle}>
      <ChoiceGroup
        label={branchChoiceTexts.whichBranch}
        options={choice.open.map((b) => ({ value: b.id, label: b.name }))}
        value={choice.branchId}
        onChange={choice.pick}
      />
    </div>
  );
}
