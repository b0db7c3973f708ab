// The desktop shell's bridge as the page's unit tests stand it in: the globals the
// page reads, with commands answered by the test.
import type { ShellBridge } from "../../src/data/bridge";

// A method, so that a handler typed for its own commands' arguments fits, as with the bridge itself.
interface CommandHandler {
  invoke(command: string, args: Record<string, unknown>, options?: unknown): unknown;
}

/** Puts a bridge whose commands `invoke` answers where the shell puts its own, and marks the page as in the shell. */
export function installShellBridge(invoke: CommandHandler["invoke"]): void {
  globalThis.isShell = true;
  globalThis.__SHELL_BRIDGE__ = {
    invoke: async (...call) => invoke(...call),
    transformCallback: () => 0,
    unregisterCallback: () => {},
  } satisfies ShellBridge;
}

export type CommandAnswer = (args: Record<string, unknown>) => unknown;
export interface BridgeCall {
  command: string;
  args: Record<string, unknown>;
  at: number;
}

/**
 * A shell bridge answering each command from `answers`, a table the test may change
 * while it runs; every call is logged with its arguments and time.
 */
export function installAnsweringShell(answers: Record<string, CommandAnswer>) {
  const shell = { answers: { ...answers }, calls: [] as BridgeCall[] };
  installShellBridge((command, args) => {
    shell.calls.push({ command, args, at: Date.now() });
    return shell.answers[command](args);
  });
  return shell;
}
