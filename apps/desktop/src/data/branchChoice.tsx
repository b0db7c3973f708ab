// The branch a new entry (repair, sale, purchase, money entry) belongs to.
import { useState } from "react";
import { ChoiceGroup } from "../ui/FormKit";
import type { SummaryLine } from "../ui/StepForm";
import type { Branch } from "./account";
import { useReadyShop } from "./shop";
import { readLocal, storageKeys, writeLocal } from "./storage";

export interface BranchChoice {
  branchId: string | null;
  needsPick: boolean;
  /** Branches a new entry may go to: those the API has not locked. */
  open: Branch[];
  pick: (branchId: string) => void;
}

export const branchChoiceTexts = {
  branch: "Şube",
  whichBranch: "Hangi şube?",
};

/** The first candidate that is still an open branch, else none. */
export function startingBranch(open: readonly Branch[], candidates: readonly (string | null | undefined)[]): string | null {
  for (const id of candidates) if (id && open.some((b) => b.id === id)) return id;
  return null;
}

export function useBranchChoice(): BranchChoice {
  const { shopId, branches, branch } = useReadyShop();
  const open = branches.filter((b) => !b.locked);
  const [picked, setPicked] = useState<string | null>(() =>
    startingBranch(open, [branch?.id, readLocal(storageKeys.formBranch(shopId))]),
  );
  if (open.length === 1) return { branchId: open[0].id, needsPick: false, open, pick: () => {} };
  return {
    branchId: startingBranch(open, [picked]),
    needsPick: true,
    open,
    pick: (branchId) => {
      setPicked(branchId);
      writeLocal(storageKeys.formBranch(shopId), branchId);
    },
  };
}

/** The branch line of a step form's summary; none when no branch step is shown. */
export function branchSummaryLines(choice: BranchChoice): SummaryLine[] {
  if (!choice.needsPick) return [];
  const chosen = choice.open.find((b) => b.id === choice.branchId);
  return [{ id: "step-branch", label: branchChoiceTexts.branch, value: chosen?.name ?? "", state: chosen ? "done" : "todo" }];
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
