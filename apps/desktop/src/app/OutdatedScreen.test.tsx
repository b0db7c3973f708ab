import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { OutdatedScreen } from "./OutdatedScreen";

const shell = vi.hoisted(() => ({ invoke: vi.fn<(command: string) => Promise<unknown>>(), opened: [] as string[] }));

vi.mock("../data/bridge", () => ({
  isShell: () => true,
  invokeCommand: (command: string) => shell.invoke(command),
  ShellChannel: class {},
}));
vi.mock("../data/links", async (original) => ({
  ...(await original<typeof import("../data/links")>()),
  openExternal: (url: string) => shell.opened.push(url),
}));

beforeEach(() => {
  shell.invoke.mockReset();
  shell.opened = [];
});
afterEach(cleanup);

describe("OutdatedScreen", () => {
  it("sends the user to the download page when no release is found", async () => {
    shell.invoke.mockResolvedValue(null);
    render(<OutdatedScreen />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Güncelle" })));
    expect(shell.opened).toEqual([expect.stringMatching(/^https:\/\/[a-z.]+\/indir\/$/)]);
    expect(screen.getByText(/artık desteklenmiyor/)).toBeTruthy();
  });

  it("offers a retry after a failed installation", async () => {
    shell.invoke.mockImplementation(async (command) => {
      if (command === "plugin:updater|check") return { rid: 1, currentVersion: "0.1.2", version: "0.2.0" };
      throw new Error("verification failed");
    });
    render(<OutdatedScreen />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Güncelle" })));
    expect(
      screen.getByText("Güncelleme tamamlanamadı. İnternet bağlantınızı kontrol edip tekrar deneyin."),
    ).toBeTruthy();
    expect(screen.getByRole("button", { name: "Tekrar dene" })).toBeTruthy();
    expect(shell.opened).toEqual([]);
  });
});
