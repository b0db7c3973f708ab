// The page's side of the shell bridge. The shell defines `isShell` and
// `__SHELL_BRIDGE__` before the page's scripts run; in a browser neither exists.

export interface ShellBridge {
  invoke(command: string, args: Record<string, unknown>, options?: unknown): Promise<unknown>;
  transformCallback(callback: (payload: unknown) => void, once: boolean): number;
  unregisterCallback(id: number): void;
  metadata?: { currentWebview?: { label: string }; currentWindow?: { label: string } };
}

declare global {
  var isShell: boolean | undefined;
  var __SHELL_BRIDGE__: ShellBridge | undefined;
}

/** Whether the page runs inside the desktop shell; read afresh on every check. */
export function isShell(): boolean {
  return Boolean(globalThis.isShell);
}

function bridge(): ShellBridge {
  // Inside the shell the bridge always exists; a missing one is a fault of the shell.
  return globalThis.__SHELL_BRIDGE__ as ShellBridge;
}

/**
 * Calls a native or shell service command; the promise is the bridge's, unchanged.
 * Outside the shell (no bridge) the call is rejected rather than thrown, so a caller
 * that skips the isShell check still gets one answer.
 */
export function invokeCommand<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
  options?: unknown,
): Promise<T> {
  const shell = globalThis.__SHELL_BRIDGE__;
  if (!shell) return Promise.reject(new Error(`${command}: not inside the desktop program`));
  return shell.invoke(command, args, options) as Promise<T>;
}

type Delivery = { index: number; message: unknown } | { index: number; end: true };

function isDelivery(value: unknown): value is Delivery {
  if (typeof value !== "object" || value === null) return false;
  const index = (value as { index?: unknown }).index;
  return Number.isInteger(index) && (index as number) >= 0;
}

/**
 * A stream of messages from a shell command. Deliveries may arrive out of order;
 * `onmessage` sees them strictly by index, and an end mark closes the channel only
 * once everything before it has been handed over.
 */
export class ShellChannel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void = () => {};

  #next = 0;
  #pending = new Map<number, Delivery>();
  #closed = false;

  constructor(onmessage?: (message: T) => void) {
    if (onmessage) this.onmessage = onmessage;
    this.id = bridge().transformCallback((payload) => this.#receive(payload), false);
  }

  #receive(payload: unknown): void {
    if (this.#closed || !isDelivery(payload) || payload.index < this.#next) return;
    this.#pending.set(payload.index, payload);
    for (let due = this.#pending.get(this.#next); due; due = this.#pending.get(this.#next)) {
      this.#pending.delete(this.#next);
      this.#next += 1;
      if ("end" in due && due.end) {
        this.#close();
        return;
      }
      this.#deliver((due as { message: unknown }).message as T);
    }
  }

  #deliver(message: T): void {
    try {
      this.onmessage(message);
    } catch (error) {
      // Surface the handler's fault without stopping the messages after it.
      setTimeout(() => {
        throw error;
      });
    }
  }

  #close(): void {
    this.#closed = true;
    this.#pending.clear();
    bridge().unregisterCallback(this.id);
  }

  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }
}

/** A native object held for the page (an update found by the updater). */
export class ShellResource {
  readonly rid: number;

  constructor(rid: number) {
    this.rid = rid;
  }

  close(): Promise<unknown> {
    return invokeCommand("plugin:resources|close", { rid: this.rid });
  }
}
