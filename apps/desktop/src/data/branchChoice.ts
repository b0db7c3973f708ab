// The branch a new entry (repair, sale, purchase, money entry) belongs to.
import { useState } from "react";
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
export function startingBranch(
  open: readonly Branch[],
  candidates: readonly (string | null | undefined)[],
): string | null {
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
