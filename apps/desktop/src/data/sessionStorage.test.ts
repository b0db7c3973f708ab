// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installShellBridge } from "../../tests/unit/shellBridge";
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

const shellWith = installShellBridge;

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

  it("reads a keyring that cannot be read as holding nothing, and says nothing until a session is refused", async () => {
    shellWith(async () => {
      throw "The name org.freedesktop.secrets was not provided by any .service files";
    });
    expect(await SecureSessionStorage.getItem("s-code-verifier")).toBeNull();
    expect(await SecureSessionStorage.getItem("s")).toBeNull();
    expect(takeSessionNotRememberedNotice()).toBe(false);
  });

  it("without a Secret Service a sign-in's own steps pass: read nothing, forget what was never kept, keep in memory", async () => {
    shellWith(async () => {
      throw "The name org.freedesktop.secrets was not provided by any .service files";
    });
    expect(await SecureSessionStorage.getItem("s")).toBeNull();
    await SecureSessionStorage.removeItem("s-code-verifier");
    await SecureSessionStorage.setItem("s", "session");
    expect(await SecureSessionStorage.getItem("s")).toBe("session");
    expect(takeSessionNotRememberedNotice()).toBe(true);
  });

  it("says so when a keyring that answered before cannot forget the session", async () => {
    let answering = true;
    shellWith(async (command) => {
      if (!answering) throw "Cannot delete item";
      return command === "secure_get" ? "session" : null;
    });
    expect(await SecureSessionStorage.getItem("s")).toBe("session");
    answering = false;
    await expect(SecureSessionStorage.removeItem("s")).rejects.toBe("Cannot delete item");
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
