import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../../tests/unit/deferred";
import { UpdateNotice } from "./UpdateNotice";
import { UPDATE_CHECK_INTERVAL_MS } from "./updates";

// The shell's updater and process services, answered by each test.
const shell = vi.hoisted(() => ({
  inShell: true,
  channels: [] as ((message: unknown) => void)[],
  invoke: vi.fn<(command: string, args: Record<string, unknown>) => Promise<unknown>>(),
}));

vi.mock("../data/bridge", () => ({
  isShell: () => shell.inShell,
  invokeCommand: (command: string, args: Record<string, unknown>) => shell.invoke(command, args),
  ShellChannel: class {
    constructor(onmessage: (message: unknown) => void) {
      shell.channels.push(onmessage);
    }
  },
  ShellResource: class {
    constructor(readonly rid: number) {}
    close() {
      return Promise.resolve(shell.invoke("plugin:resources|close", { rid: this.rid }));
    }
  },
}));

const release = (version: string, rid = 7) => ({
  rid,
  currentVersion: "0.1.2",
  version,
  date: null,
  body: null,
  rawJson: {},
});
const closed = () =>
  shell.invoke.mock.calls.filter(([command]) => command === "plugin:resources|close").map(([, args]) => args.rid);
const checks = () => shell.invoke.mock.calls.filter(([command]) => command === "plugin:updater|check").length;

beforeEach(() => {
  vi.useFakeTimers();
  shell.inShell = true;
  shell.channels = [];
  shell.invoke.mockReset();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const flush = () => act(async () => {});

describe("UpdateNotice", () => {
  it("checks at once and then every six hours, and stops when no longer shown", async () => {
    shell.invoke.mockResolvedValue(null);
    const { unmount } = render(<UpdateNotice />);
    await flush();
    expect(checks()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS - 1));
    expect(checks()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(checks()).toBe(2);
    unmount();
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS * 3);
    expect(checks()).toBe(2);
  });

  it("does nothing outside the shell", async () => {
    shell.inShell = false;
    const { container } = render(<UpdateNotice />);
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(shell.invoke).not.toHaveBeenCalled();
    expect(container.innerHTML).toBe("");
  });

  it("ignores a failed check and offers a release found later", async () => {
    shell.invoke.mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce(release("0.2.0"));
    render(<UpdateNotice />);
    await flush();
    expect(screen.queryByRole("status")).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(screen.getByRole("status").textContent).toContain("Yeni sürüm hazır: 0.2.0");
    expect(screen.getByText("Güncelleme birkaç saniye sürer; uygulama kapanıp yeniden açılır.")).toBeTruthy();
  });

  it("shows progress without a size as plain text, keeps installing through a new offer, then restarts", async () => {
    const installed = deferred<null>();
    shell.invoke.mockImplementation(async (command) => {
      if (command === "plugin:updater|check") return release("0.2.0");
      if (command === "plugin:updater|download_and_install") return installed.promise;
      return null;
    });
    render(<UpdateNotice />);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Güncelle" }));
    const progress = shell.channels[0];
    act(() => {
      progress({ event: "Started", data: {} });
      progress({ event: "Progress", data: { chunkLength: 5000 } });
    });
    expect(screen.getByText("İndiriliyor…")).toBeTruthy();

    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(checks()).toBe(2);
    expect(screen.getByText("İndiriliyor…")).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();

    await act(async () => installed.resolve(null));
    expect(shell.invoke).toHaveBeenCalledWith("plugin:process|restart", {});
    expect(shell.invoke.mock.calls.find(([c]) => c === "plugin:updater|download_and_install")?.[1]).toMatchObject({
      rid: 7,
    });
  });

  it("shows percentages when the size is known, and offers a retry after a failure", async () => {
    const installed = deferred<null>();
    shell.invoke.mockImplementation(async (command) =>
      command === "plugin:updater|check" ? release("0.2.0") : installed.promise,
    );
    render(<UpdateNotice />);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Güncelle" }));
    act(() => {
      shell.channels[0]({ event: "Started", data: { contentLength: 2000 } });
      shell.channels[0]({ event: "Progress", data: { chunkLength: 500 } });
    });
    expect(screen.getByText("İndiriliyor… %25")).toBeTruthy();
    await act(async () => installed.reject(new Error("signature")));
    expect(
      screen.getByText("Güncelleme tamamlanamadı. İnternet bağlantınızı kontrol edip tekrar deneyin."),
    ).toBeTruthy();
    expect(screen.getByRole("button", { name: "Tekrar dene" })).toBeTruthy();
  });

  it("closes each offered release it no longer shows: replaced by a newer check, or gone with the notice", async () => {
    let rid = 7;
    shell.invoke.mockImplementation(async (command) =>
      command === "plugin:updater|check" ? release("0.2.0", rid++) : null,
    );
    const { unmount } = render(<UpdateNotice />);
    await flush();
    expect(closed()).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(closed()).toEqual([7]);
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(closed()).toEqual([7, 8]);
    unmount();
    expect(closed()).toEqual([7, 8, 9]);
  });

  it("keeps the release being installed and closes an offer found meanwhile and one answered after it went away", async () => {
    const installed = deferred<null>();
    let rid = 7;
    const late = deferred<ReturnType<typeof release>>();
    shell.invoke.mockImplementation(async (command) => {
      if (command === "plugin:updater|check") return rid === 9 ? late.promise : release("0.2.0", rid++);
      if (command === "plugin:updater|download_and_install") return installed.promise;
      return null;
    });
    const { unmount } = render(<UpdateNotice />);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Güncelle" }));
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(closed()).toEqual([8]);
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    unmount();
    expect(closed()).toEqual([8]);
    await act(async () => late.resolve(release("0.2.1", 9)));
    expect(closed()).toEqual([8, 9]);
  });
});
