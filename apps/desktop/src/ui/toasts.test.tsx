import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ToastStack } from "./ToastStack";
import { currentToasts, dismissToast, showToast } from "./toasts";

function clearToasts() {
  for (const toast of currentToasts()) dismissToast(toast.id);
}

afterEach(cleanup);

describe("notices", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    clearToasts();
  });
  afterEach(() => {
    clearToasts();
    vi.useRealTimers();
  });

  it("keeps four at most, newest last, each for 6 s or 12 s after it was raised", () => {
    render(<ToastStack />);
    act(() => {
      showToast({ ok: true, title: "Bir" });
      vi.advanceTimersByTime(200);
      showToast({ ok: false, title: "İki" });
      vi.advanceTimersByTime(200);
      showToast({ ok: true, title: "Üç" });
      showToast({ ok: true, title: "Dört" });
      vi.advanceTimersByTime(200);
    });
    const stack = screen.getByRole("status");
    expect(within(stack).getByText("Bir")).toBeTruthy();

    act(() => {
      showToast({ ok: false, title: "Beş" });
    });
    const titles = () => currentToasts().map((toast) => toast.title);
    expect(titles()).toEqual(["İki", "Üç", "Dört", "Beş"]);
    expect(within(stack).queryByText("Bir")).toBeNull();

    // "Üç" and "Dört" were raised at 400 ms: gone at 6,400 ms; the failures stay 12 s.
    act(() => vi.advanceTimersByTime(6000 - 600 + 400 - 1));
    expect(titles()).toEqual(["İki", "Üç", "Dört", "Beş"]);
    act(() => vi.advanceTimersByTime(1));
    expect(titles()).toEqual(["İki", "Beş"]);
    act(() => vi.advanceTimersByTime(12_200 - 6_400));
    expect(titles()).toEqual(["Beş"]);
    act(() => vi.advanceTimersByTime(12_600 - 12_200));
    expect(titles()).toEqual([]);
  });

  it("runs an action once and removes its notice", () => {
    const run = vi.fn();
    render(<ToastStack />);
    act(() => {
      showToast({ ok: true, title: "Yazdırıldı", body: "Etiket gönderildi", action: { label: "Geri al", run } });
    });
    fireEvent.click(screen.getByRole("button", { name: "Geri al" }));
    expect(run).toHaveBeenCalledTimes(1);
    expect(screen.queryByText("Yazdırıldı")).toBeNull();
  });

  it("closes with its close button; the later timer finds nothing", () => {
    render(<ToastStack />);
    act(() => {
      showToast({ ok: false, title: "Hata" });
      showToast({ ok: true, title: "Tamam" });
    });
    fireEvent.click(screen.getAllByRole("button", { name: "Kapat" })[0]);
    expect(currentToasts().map((toast) => toast.title)).toEqual(["Tamam"]);
    act(() => vi.advanceTimersByTime(12_000));
    expect(currentToasts()).toEqual([]);
  });
});
