// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ShellBridge } from "../data/bridge";
import { exportData, exportFileName, REVOKE_AFTER_MS, SaveFailure } from "./exportData";
import { formatSize, progressText } from "./ExportDialog";

const shopId = "7a1f2e3d-4c5b-4a69-9786-000000000001";
const everyByte = Uint8Array.from({ length: 256 }, (_, i) => i);

function answer(bytes: Uint8Array, init: ResponseInit = {}, chunk = 100): Response {
  let at = 0;
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (at >= bytes.length) return controller.close();
      controller.enqueue(bytes.slice(at, at + chunk));
      at += chunk;
    },
  });
  return new Response(body, { status: 200, headers: { "content-length": String(bytes.length) }, ...init });
}

let invoke: ReturnType<typeof vi.fn>;
beforeEach(() => {
  invoke = vi.fn();
  globalThis.isShell = true;
  globalThis.__SHELL_BRIDGE__ = { invoke } as unknown as ShellBridge;
});
afterEach(() => {
  delete globalThis.isShell;
  delete globalThis.__SHELL_BRIDGE__;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("exportData", () => {
  it("fetches with the API's headers and hands every byte 0–255 to the shell, named by the UTC day", async () => {
    const fetchMock = vi.spyOn(globalThis, "fetch").mockResolvedValue(answer(everyByte));
    invoke.mockResolvedValue("/home/kullanici/İndirilenler/tamrel-2025-03-13.xlsx");
    const progress: number[] = [];
    const path = await exportData(shopId, true, {
      onProgress: (p) => progress.push(p.received),
      // 22:30 UTC is already the 14th in Istanbul; the name keeps the UTC day.
      now: () => new Date("2025-03-13T22:30:00Z"),
    });
    expect(path).toBe("/home/kullanici/İndirilenler/tamrel-2025-03-13.xlsx");
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe(`http://127.0.0.1:8787/v1/shops/${shopId}/export?nationalIds=1`);
    expect((init.headers as Record<string, string>)["x-desktop-version"]).toBeTruthy();
    expect(invoke).toHaveBeenCalledWith(
      "save_download",
      { name: "tamrel-2025-03-13.xlsx", data: Buffer.from(everyByte).toString("base64") },
      undefined,
    );
    expect(progress).toEqual([100, 200, 256]);
  });

  it.each([
    [401, "401"],
    [403, "403"],
    [500, "500"],
  ])("an answer of %d raises its status and saves nothing", async (status, text) => {
    vi.spyOn(globalThis, "fetch").mockResolvedValue(new Response('{"error":{"code":"x"}}', { status }));
    await expect(exportData(shopId, false)).rejects.toThrow(text);
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each([["bad_name"], [new Error("Permission denied")]])(
    "a refused save (%s) raises a save failure",
    async (refusal) => {
      vi.spyOn(globalThis, "fetch").mockResolvedValue(answer(everyByte));
      invoke.mockRejectedValue(refusal);
      const failure = await exportData(shopId, false).catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(SaveFailure);
      expect((failure as Error).message).toBe(refusal instanceof Error ? refusal.message : refusal);
    },
  );

  it("a cancel during the body stops reading and saves nothing", async () => {
    const controller = new AbortController();
    const big = new Uint8Array(10_000);
    vi.spyOn(globalThis, "fetch").mockResolvedValue(answer(big, {}, 1000));
    const pending = exportData(shopId, false, {
      signal: controller.signal,
      onProgress: (p) => p.received >= 3000 && controller.abort(),
    });
    await expect(pending).rejects.toMatchObject({ name: "AbortError" });
    expect(invoke).not.toHaveBeenCalled();
  });

  it("in a browser downloads the file and revokes its URL only later", async () => {
    delete globalThis.isShell;
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    vi.spyOn(globalThis, "fetch").mockResolvedValue(answer(everyByte));
    const create = vi.fn(() => "blob:tamrel");
    const revoke = vi.fn();
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke });
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      expect(this.download).toMatch(/^tamrel-\d{4}-\d{2}-\d{2}\.xlsx$/);
    });
    expect(await exportData(shopId, false)).toBeNull();
    expect(click).toHaveBeenCalledOnce();
    expect(revoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(REVOKE_AFTER_MS);
    expect(revoke).toHaveBeenCalledWith("blob:tamrel");
  });
});

describe("export texts", () => {
  it.each([
    ["2025-03-13T22:30:00Z", "tamrel-2025-03-13.xlsx"],
    ["2025-12-31T23:59:59Z", "tamrel-2025-12-31.xlsx"],
  ])("the file of %s is %s", (instant, name) => {
    expect(exportFileName(new Date(instant))).toBe(name);
  });

  it.each([
    [{ received: 512 * 1024, total: null }, "512 KB alındı"],
    [{ received: 1.5 * 1024 * 1024, total: 10 * 1024 * 1024 }, "1,5 MB / 10,0 MB (%15)"],
    [{ received: 0, total: 100 }, "0 KB / 0 KB (%0)"],
  ])("progress %j reads %s", (progress, text) => {
    expect(progressText(progress)).toBe(text);
  });

  it("sizes", () => {
    expect(formatSize(10 * 1024 * 1024)).toBe("10,0 MB");
  });
});
