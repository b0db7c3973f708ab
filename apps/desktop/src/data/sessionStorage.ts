// Where the authentication client keeps its session: the system keyring through the
// shell's secure store inside the program, local storage in a browser.
//
// Without a usable keyring (no Secret Service on the session bus, or its unlock
// prompt cancelled) the session is kept in memory for this run, so the user can
// still sign in and work; the frame says once that the sign-in will not be
// remembered. The next start tries the keyring again.
import type { SupportedStorage } from "@supabase/auth-js";
import { invokeCommand, isShell } from "./bridge";

export const sessionNotRememberedText =
  "Oturumunuz bu bilgisayarda saklanamadı; program kapanınca yeniden giriş yapmanız gerekecek.";

const inMemory = new Map<string, string>();
let keyringRefused = false;
let noticeShown = false;

/** True once, after the keyring refused the session: the frame shows the notice then. */
export function takeSessionNotRememberedNotice(): boolean {
  if (!keyringRefused || noticeShown) return false;
  noticeShown = true;
  return true;
}

/** Forgets what this run learned about the keyring (for tests). */
export function resetSessionMemory(): void {
  inMemory.clear();
  keyringRefused = false;
  noticeShown = false;
}

export const SecureSessionStorage: SupportedStorage = {
  async getItem(key: string): Promise<string | null> {
    if (isShell()) {
      if (inMemory.has(key)) return inMemory.get(key) ?? null;
      try {
        const value = await invokeCommand<string | null | undefined>("secure_get", { key });
        return value ?? null;
      } catch (error) {
        if (keyringRefused) return null; // known to be unusable: nothing was kept there
        throw error;
      }
    }
    return localStorage.getItem(key);
  },
  async setItem(key: string, value: string): Promise<void> {
    if (isShell()) {
      try {
        await invokeCommand("secure_set", { key, value });
        inMemory.delete(key);
      } catch {
        keyringRefused = true;
        inMemory.set(key, value);
      }
      return;
    }
    localStorage.setItem(key, value);
  },
  async removeItem(key: string): Promise<void> {
    if (isShell()) {
      const heldHere = inMemory.delete(key);
      try {
        await invokeCommand("secure_delete", { key });
      } catch (error) {
        if (!heldHere && !keyringRefused) throw error;
      }
      return;
    }
    localStorage.removeItem(key);
  },
};
