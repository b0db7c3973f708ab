// Per-computer choices in local storage, read defensively: a blocked or broken
// storage reads as absent, and a failing write is dropped.

export function readLocal(key: string): string | null {
  try {
    const value = globalThis.localStorage?.getItem(key);
    return typeof value === "string" ? value : null;
  } catch {
    return null;
  }
}

export function writeLocal(key: string, value: string): void {
  try {
    globalThis.localStorage?.setItem(key, value);
  } catch {
    // Full or blocked storage: the choice still holds for this run.
  }
}

export const storageKeys = {
  activeShop: "tamrel.activeShop",
  activeBranch: (shopId: string) => `tamrel.activeBranch.${shopId}`,
  formBranch: (shopId: string) => `tamrel.formBranch.${shopId}`,
  contactSort: "tamrel.contactSort",
};
