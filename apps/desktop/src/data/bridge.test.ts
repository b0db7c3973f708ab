import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invokeCommand, isShell, ShellChannel, ShellResource, type ShellBridge } from "./bridge";

/** A bridge like the shell's: callbacks by numeric id, and recorded invocations. */
function fakeBridge() {
  const callbacks = new Map<number, (payload: unknown) => void>();
  let nextId = 1;
  const bridge = {
    invoke: vi.fn(
      async (_command: string, _args: Record<string, unknown>, _options?: unknown): Promise<unknown> => null,
    ),
    transformCallback: vi.fn((fn: (payload: unknown) => void) => {
      const id = nextId++;
      callbacks.set(id, fn);
      return id;
    }),
    unregisterCallback: vi.fn((id: number) => void callbacks.delete(id)),
    send(id: number, payload: unknown) {
      callbacks.get(id)?.(payload);
    },
    callbacks,
  };
  globalThis.__SHELL_BRIDGE__ = bridge as unknown as ShellBridge;
  return bridge;
}

afterEach(() => {
  delete globalThis.__SHELL_BRIDGE__;
  delete globalThis.isShell;
  vi.useRealTimers();
});

describe("isShell", () => {
  it("reads the global flag afresh on every check", () => {
    expect(isShell()).toBe(false);
    globalThis.isShell = true;
    expect(isShell()).toBe(true);
    delete globalThis.isShell;
    expect(isShell()).toBe(false);
  });
});

describe("invokeCommand", () => {
  it("hands name, arguments (default {}) and options to the bridge unchanged", async () => {
    const bridge = fakeBridge();
    bridge.invoke.mockResolvedValueOnce("ok");
    await expect(invokeCommand("secure_get", { key: "k" }, { x: 1 })).resolves.toBe("ok");
    await invokeCommand("computer_name");
    expect(bridge.invoke.mock.calls).toEqual([
      ["secure_get", { key: "k" }, { x: 1 }],
      ["computer_name", {}, undefined],
    ]);
  });

  it("rejects, without throwing, where there is no bridge (a browser)", async () => {
    let pending: Promise<unknown> | undefined;
    expect(() => (pending = invokeCommand("print_raw", { data: "^XA^XZ" }))).not.toThrow();
    await expect(pending).rejects.toThrow("print_raw: not inside the desktop program");
  });

  it("passes the command's error text on as the rejection", async () => {
    fakeBridge().invoke.mockRejectedValueOnce("bad chunk count");
    await expect(invokeCommand("secure_get", { key: "k" })).rejects.toBe("bad chunk count");
  });
});

describe("ShellChannel", () => {
  let bridge: ReturnType<typeof fakeBridge>;
  beforeEach(() => {
    bridge = fakeBridge();
  });

  const m = (index: number, message: unknown) => ({ index, message });
  const end = (index: number) => ({ index, end: true });

  it.each([
    { name: "in order", arrivals: [m(0, "a"), m(1, "b"), end(2)], delivered: ["a", "b"], closed: true },
    {
      name: "an early message is held",
      arrivals: [m(0, "a"), m(2, "c"), m(1, "b")],
      delivered: ["a", "b", "c"],
      closed: false,
    },
    {
      name: "an early end waits for what comes before it",
      arrivals: [m(0, "a"), m(1, "b"), end(3), m(2, "c")],
      delivered: ["a", "b", "c"],
      closed: true,
    },
    { name: "nothing after the end", arrivals: [end(0), m(1, "late")], delivered: [], closed: true },
    {
      name: "reversed arrivals",
      arrivals: [end(3), m(2, "c"), m(1, "b"), m(0, "a")],
      delivered: ["a", "b", "c"],
      closed: true,
    },
    {
      name: "repeats and junk are ignored",
      arrivals: [m(0, "a"), m(0, "again"), { foo: 1 }, null, { index: -1, message: "x" }, m(1, "b")],
      delivered: ["a", "b"],
      closed: false,
    },
  ])("$name", ({ arrivals, delivered, closed }) => {
    const seen: unknown[] = [];
    const channel = new ShellChannel((message) => seen.push(message));
    for (const payload of arrivals) bridge.send(channel.id, payload);
    expect(seen).toEqual(delivered);
    expect(bridge.callbacks.has(channel.id)).toBe(!closed);
    expect(bridge.transformCallback).toHaveBeenCalledWith(expect.any(Function), false);
  });

  it("rethrows a handler's exception outside the delivery and keeps delivering", () => {
    vi.useFakeTimers();
    const seen: unknown[] = [];
    const channel = new ShellChannel((message) => {
      seen.push(message);
      if (message === "a") throw new Error("handler failed");
    });
    bridge.send(channel.id, m(0, "a"));
    bridge.send(channel.id, m(1, "b"));
    expect(seen).toEqual(["a", "b"]);
    expect(() => vi.runAllTimers()).toThrow("handler failed");
  });

  it("travels as __CHANNEL__:<id> in call arguments", () => {
    const channel = new ShellChannel();
    expect(JSON.stringify({ onEvent: channel })).toBe(`{"onEvent":"__CHANNEL__:${channel.id}"}`);
  });
});

describe("ShellResource", () => {
  it("closes through plugin:resources|close with its rid", async () => {
    const bridge = fakeBridge();
    await new ShellResource(7).close();
    expect(bridge.invoke).toHaveBeenCalledWith("plugin:resources|close", { rid: 7 }, undefined);
  });
});
