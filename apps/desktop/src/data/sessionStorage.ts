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
// Whether the keyring has answered any call this run: until it has, a failure
// means it cannot be used at all rather than that one call went wrong.
let keyringAnswered = false;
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
  keyringAnswered = false;
  noticeShown = false;
}

export const SecureSessionStorage: SupportedStorage = {
  async getItem(key: string): Promise<string | null> {
    if (isShell()) {
      if (inMemory.has(key)) return inMemory.get(key) ?? null;
      try {
        const value = await invokeCommand<string | null | undefined>("secure_get", { key });
        keyringAnswered = true;
        return value ?? null;
      } catch {
        // An unreadable keyring holds nothing this run can use: the sign-in form
        // shows, and a sign-in is then kept in memory (setItem). Passing the
        // refusal on would fail every sign-in with the generic error text.
        return null;
      }
    }
    return localStorage.getItem(key);
  },
  async setItem(key: string, value: string): Promise<void> {
    if (isShell()) {
      try {
        await invokeCommand("secure_set", { key, value });
        keyringAnswered = true;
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
        keyringAnswered = true;
      } catch (error) {
        // A keyring that never answered holds nothing to forget (the sign-in itself
        // first forgets a verifier it never stored); one that did must not keep a
        // session the user asked to remove without saying so.
        if (!heldHere && keyringAnswered && !keyringRefused) throw error;
      }
      return;
    }
    localStorage.removeItem(key);
  },
};
