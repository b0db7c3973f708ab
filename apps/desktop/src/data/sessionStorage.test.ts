import { afterEach, describe, expect, it, vi } from "vitest";
import type { ShellBridge } from "./bridge";
import {
  resetSessionMemory,
  SecureSessionStorage,
  sessionNotRememberedText,
  takeSessionNotRememberedNotice,
} from "./sessionStorage";

afterEach(() => {
  resetSessionMemory();
  delete globalThis.isShell;
  delete globalThis.__SHELL_BRIDGE__;
  localStorage.clear();
});

function shellWith(invoke: ShellBridge["invoke"]) {
  globalThis.isShell = true;
  globalThis.__SHELL_BRIDGE__ = { invoke, transformCallback: () => 0, unregisterCallback: () => {} };
}

describe("SecureSessionStorage inside the shell", () => {
  it("keeps the session through the secure store commands, never in local storage", async () => {
    const store = new Map<string, string>();
    const invoke = vi.fn(async (command: string, args: Record<string, unknown>) => {
      const key = args.key as string;
      if (command === "secure_get") return store.has(key) ? store.get(key) : null;
      if (command === "secure_set") store.set(key, args.value as string);
      if (command === "secure_delete") store.delete(key);
      return null;
    });
    shellWith(invoke);
    expect(await SecureSessionStorage.getItem("s")).toBeNull();
    await SecureSessionStorage.setItem("s", '{"a":1}');
    expect(await SecureSessionStorage.getItem("s")).toBe('{"a":1}');
    await SecureSessionStorage.removeItem("s");
    expect(await SecureSessionStorage.getItem("s")).toBeNull();
    expect(invoke.mock.calls.map(([c, a]) => [c, a])).toEqual([
      ["secure_get", { key: "s" }],
      ["secure_set", { key: "s", value: '{"a":1}' }],
      ["secure_get", { key: "s" }],
      ["secure_delete", { key: "s" }],
      ["secure_get", { key: "s" }],
    ]);
    expect(localStorage.length).toBe(0);
  });

  it("reads an answer of nothing as null", async () => {
    shellWith(async () => undefined);
    expect(await SecureSessionStorage.getItem("s")).toBeNull();
  });

  it("passes a read refusal on while the keyring has not refused a session", async () => {
    shellWith(async () => {
      throw "Object does not exist at path";
    });
    await expect(SecureSessionStorage.getItem("s")).rejects.toBe("Object does not exist at path");
    expect(takeSessionNotRememberedNotice()).toBe(false);
  });

  it("without a keyring keeps the session in memory for this run and says so once", async () => {
    const invoke = vi.fn(async () => {
      throw "Cannot autolaunch D-Bus without X11 $DISPLAY";
    });
    shellWith(invoke);
    await SecureSessionStorage.setItem("s", "session");
    expect(await SecureSessionStorage.getItem("s")).toBe("session");
    expect(localStorage.getItem("s")).toBeNull();
    expect(takeSessionNotRememberedNotice()).toBe(true);
    expect(takeSessionNotRememberedNotice()).toBe(false);
    await SecureSessionStorage.removeItem("s");
    expect(await SecureSessionStorage.getItem("s")).toBeNull();
    expect(sessionNotRememberedText).toBe(
      "Oturumunuz bu bilgisayarda saklanamadı; program kapanınca yeniden giriş yapmanız gerekecek.",
    );
  });
});

describe("SecureSessionStorage in a browser", () => {
  it("uses local storage under the client's key and calls no native command", async () => {
    const invoke = vi.fn();
    globalThis.__SHELL_BRIDGE__ = { invoke, transformCallback: () => 0, unregisterCallback: () => {} };
    await SecureSessionStorage.setItem("sb-key", "session");
    expect(localStorage.getItem("sb-key")).toBe("session");
    expect(await SecureSessionStorage.getItem("sb-key")).toBe("session");
    await SecureSessionStorage.removeItem("sb-key");
    expect(await SecureSessionStorage.getItem("sb-key")).toBeNull();
    expect(invoke).not.toHaveBeenCalled();
  });
});
