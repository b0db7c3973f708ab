import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installShellBridge } from "../../tests/unit/shellBridge";
import { useImeiRegistry, type RegistryOutcome } from "./useImeiRegistry";

const SHOP = "7a1f2e3d-4c5b-4a69-9786-000000000001";
const BRANCH = "9c8b7a6d-5e4f-4321-a0b1-000000000001";
const A = "356938035643809";
const B = "490154203237518";

const finished = (imei: string, durum: string) =>
  JSON.stringify({
    TURKIYESESSIONID: "s1",
    return: true,
    login: 0,
    data: { asyncFinished: true, resultCode: 0, imei, durum },
  });

interface Gate {
  imei: string;
  release(): void;
}

/** A shell whose relay answers each IMEI with its status text when the test releases it. */
function gatedShell(statusOf: Record<string, string>) {
  const gates: Gate[] = [];
  let running = 0;
  let overlap = false;
  const invoke = vi.fn(async (_command: string, { url }: { url: string }) => {
    const imei = /txtImei=(\d+)/.exec(url)![1];
    running += 1;
    if (running > 1) overlap = true;
    await new Promise<void>((release) => gates.push({ imei, release }));
    running -= 1;
    return { status: 200, body: finished(imei, statusOf[imei]) };
  });
  installShellBridge(invoke);
  return { gates, invoke, overlapped: () => overlap };
}

let posted: unknown[] = [];
let apiFails = false;

beforeEach(() => {
  posted = [];
  apiFails = false;
  vi.stubGlobal(
    "fetch",
    vi.fn(async (_url: string, init: RequestInit) => {
      const body = JSON.parse(String(init.body));
      posted.push(body);
      if (apiFails) return new Response(JSON.stringify({ error: { code: "internal" } }), { status: 500 });
      const result = body.statusText.includes("ÇALINTI") ? "stolen" : "registered";
      return new Response(
        JSON.stringify({
          result,
          statusText: body.statusText,
          model: null,
          checkedAt: "2026-12-17T08:00:00.000Z",
          queryId: `q-${body.imei}`,
        }),
        { status: 201 },
      );
    }),
  );
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  delete globalThis.isShell;
  delete globalThis.__SHELL_BRIDGE__;
});

function mount(imeis: string[], branchId: string | null = BRANCH) {
  const results: Array<[string, RegistryOutcome]> = [];
  const hook = renderHook(
    ({ list, branch }) => useImeiRegistry(SHOP, branch, list, (imei, o) => results.push([imei, o])),
    {
      initialProps: { list: imeis, branch: branchId },
    },
  );
  return { ...hook, results };
}

describe("useImeiRegistry", () => {
  it("looks two IMEIs up one after the other and records each", async () => {
    const shell = gatedShell({ [A]: "IMEI NUMARASI KAYITLI", [B]: "ÇALINTI IMEI" });
    const { result, results } = mount([A, B]);
    await waitFor(() => expect(shell.gates).toHaveLength(1));
    expect(result.current.pending).toBe(true);
    act(() => shell.gates[0].release());
    await waitFor(() => expect(shell.gates).toHaveLength(2));
    act(() => shell.gates[1].release());
    await waitFor(() => expect(results).toHaveLength(2));
    expect(shell.overlapped()).toBe(false);
    expect(results.map(([imei, o]) => [imei, o.result, o.queryId])).toEqual([
      [A, "registered", `q-${A}`],
      [B, "stolen", `q-${B}`],
    ]);
    expect(posted[0]).toEqual({
      branchId: BRANCH,
      imei: A,
      statusText: "IMEI NUMARASI KAYITLI",
      model: null,
      source: null,
      providerDate: null,
    });
    expect(result.current.pending).toBe(false);
  });

  it("drops the result of an IMEI removed while its lookup ran, and never starts a queued one", async () => {
    const shell = gatedShell({ [A]: "ÇALINTI IMEI", [B]: "IMEI NUMARASI KAYITLI" });
    const { rerender, results } = mount([A, B]);
    await waitFor(() => expect(shell.gates).toHaveLength(1));
    rerender({ list: [], branch: BRANCH });
    act(() => shell.gates[0].release());
    await new Promise((r) => setTimeout(r, 20));
    expect(results).toEqual([]);
    expect(shell.invoke).toHaveBeenCalledTimes(1);
  });

  it("looks an IMEI up again when it is removed and typed again", async () => {
    const shell = gatedShell({ [A]: "IMEI NUMARASI KAYITLI" });
    const { rerender, results } = mount([A]);
    await waitFor(() => expect(shell.gates).toHaveLength(1));
    act(() => shell.gates[0].release());
    await waitFor(() => expect(results).toHaveLength(1));
    rerender({ list: [], branch: BRANCH });
    rerender({ list: [A], branch: BRANCH });
    await waitFor(() => expect(shell.gates).toHaveLength(2));
  });

  it("classifies here, without a query id, when recording fails", async () => {
    const shell = gatedShell({ [A]: "Kayıp IMEI" });
    apiFails = true;
    const { result, results } = mount([A]);
    await waitFor(() => expect(shell.gates).toHaveLength(1));
    act(() => shell.gates[0].release());
    await waitFor(() => expect(results).toHaveLength(1));
    expect(results[0][1]).toMatchObject({ imei: A, result: "stolen", statusText: "Kayıp IMEI" });
    expect(results[0][1].queryId).toBeUndefined();
    expect(result.current.views[A]).toMatchObject({ status: "done", result: "stolen" });
  });

  it("starts nothing without a branch, then everything valid once one is chosen", async () => {
    const shell = gatedShell({ [A]: "IMEI NUMARASI KAYITLI" });
    const { rerender, result } = mount([A, "356938035643800"], null);
    await new Promise((r) => setTimeout(r, 20));
    expect(shell.invoke).not.toHaveBeenCalled();
    expect(result.current.views).toEqual({});
    rerender({ list: [A, "356938035643800"], branch: BRANCH });
    await waitFor(() => expect(shell.gates).toHaveLength(1));
    expect(result.current.views["356938035643800"]).toBeUndefined();
  });

  it("fails at once outside the desktop program", async () => {
    const { result } = mount([A]);
    await waitFor(() => expect(result.current.views[A]).toEqual({ status: "failed" }));
    expect(posted).toEqual([]);
  });
});
