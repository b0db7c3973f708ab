// Where the authentication client keeps its session: the system keyring through the
// shell's secure store inside the program, local storage in a browser.
import type { SupportedStorage } from "@supabase/auth-js";
import { invokeCommand, isShell } from "./bridge";

export const SecureSessionStorage: SupportedStorage = {
  async getItem(key: string): Promise<string | null> {
    if (isShell()) {
      const value = await invokeCommand<string | null | undefined>("secure_get", { key });
      return value ?? null;
    }
    return localStorage.getItem(key);
  },
  async setItem(key: string, value: string): Promise<void> {
    if (isShell()) {
      await invokeCommand("secure_set", { key, value });
      return;
    }
    localStorage.setItem(key, value);
  },
  async removeItem(key: string): Promise<void> {
    if (isShell()) {
      await invokeCommand("secure_delete", { key });
      return;
    }
    localStorage.removeItem(key);
  },
};
