process.env.TZ = "Asia/Tokyo";

import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { DateField, DatePicker, initialMonth, monthGrid } from "./DatePicker";
import { installDialogSupport } from "./testSupport";

beforeAll(installDialogSupport);
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("month grid", () => {
  it.each([
    ["February 2021 starts on a Monday", { year: 2021, month: 1 }, 0, 28, 14],
    ["September 2024 starts on a Sunday", { year: 2024, month: 8 }, 6, 30, 6],
    ["February 2024 has 29 days", { year: 2024, month: 1 }, 3, 29, 10],
  ])("%s", (_, month, leading, days, trailing) => {
    const grid = monthGrid(month);
    expect([grid.leading, grid.days.length, grid.trailing]).toEqual([leading, days, trailing]);
    expect(grid.leading + grid.days.length + grid.trailing).toBe(42);
  });

  it.each([
    ["the value's month", ["2024-03-10", null, null], { year: 2024, month: 2 }],
    ["the maximum's month when it lies before today", [null, null, "2024-01-20"], { year: 2024, month: 0 }],
    ["the minimum's month", [null, "2025-09-01", null], { year: 2025, month: 8 }],
    ["today's month", [null, null, "2025-12-31"], { year: 2025, month: 5 }],
  ] as const)("first shows %s", (_, [value, min, max], month) => {
    expect(initialMonth(value, min, max, "2025-06-15")).toEqual(month);
  });
});

function PickerHarness({ initial, min, max }: { initial?: string; min?: string; max?: string }) {
  const [value, setValue] = useState<string | undefined>(initial);
  return (
    <>
      <DatePicker value={value} min={min} max={max} onChange={setValue} />
      <output>{value ?? "yok"}</output>
    </>
  );
}

describe("DatePicker", () => {
  it("renders February 2021 without leading cells and with 14 trailing ones", () => {
    render(<PickerHarness initial="2021-02-10" />);
    expect(screen.getByText("Şubat 2021")).toBeTruthy();
    expect(screen.getAllByTestId("calendar-empty")).toHaveLength(14);
    const chosen = screen.getByRole("button", { name: "10 Şub 2021" });
    expect(chosen.getAttribute("aria-pressed")).toBe("true");
    expect(chosen.tabIndex).toBe(0);
    expect(screen.getByRole("button", { name: "11 Şub 2021" }).tabIndex).toBe(-1);
  });

  it("moves with the arrow keys across months, reporting each day and following with the focus", async () => {
    vi.useFakeTimers({ toFake: ["requestAnimationFrame"] });
    render(<PickerHarness initial="2021-02-26" />);
    const start = screen.getByRole("button", { name: "26 Şub 2021" });
    fireEvent.keyDown(start, { key: "ArrowDown" });
    expect(screen.getByText("2021-03-05")).toBeTruthy();
    expect(screen.getByText("Mart 2021")).toBeTruthy();
    act(() => vi.advanceTimersToNextFrame());
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "5 Mar 2021" }));
    fireEvent.keyDown(document.activeElement!, { key: "ArrowLeft" });
    expect(screen.getByText("2021-03-04")).toBeTruthy();
  });

  it("keeps moves and months inside the minimum and maximum", async () => {
    const user = userEvent.setup();
    render(<PickerHarness initial="2021-02-10" min="2021-02-08" max="2021-02-12" />);
    expect((screen.getByRole("button", { name: "Önceki ay" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Sonraki ay" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "13 Şub 2021" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(screen.getByRole("button", { name: "10 Şub 2021" }), { key: "ArrowDown" });
    expect(screen.getByText("2021-02-10")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "12 Şub 2021" }));
    expect(screen.getByText("2021-02-12")).toBeTruthy();
  });
});

describe("DateField", () => {
  function FieldHarness(props: { past?: boolean; required?: boolean; initial?: string | null }) {
    const [value, setValue] = useState<string | null>(props.initial ?? null);
    return (
      <>
        <DateField label="Alış tarihi" value={value} onChange={setValue} past={props.past} required={props.required} />
        <output>{value ?? "yok"}</output>
      </>
    );
  }

  it("with past set disables the days after today, next month, and a Right move from today", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 5, 15, 10, 0));
    const user = userEvent.setup();
    render(<FieldHarness past />);
    expect(screen.getByRole("button", { name: "Alış tarihi" }).textContent).toContain("Tarih seç");
    await user.click(screen.getByRole("button", { name: "Alış tarihi" }));
    expect(screen.getByRole("dialog", { name: "Alış tarihi" })).toBeTruthy();
    expect((screen.getByRole("button", { name: "16 Haz 2025" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Sonraki ay" }) as HTMLButtonElement).disabled).toBe(true);
    const today = screen.getByRole("button", { name: "15 Haz 2025" });
    expect(today.tabIndex).toBe(0);
    fireEvent.keyDown(today, { key: "ArrowRight" });
    expect(screen.getByText("yok")).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "3 Haz 2025" }));
    expect(screen.getByText("2025-06-03")).toBeTruthy();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("button", { name: "Alış tarihi" }).textContent).toContain("3 Haz 2025");

    await user.click(screen.getByRole("button", { name: "Temizle" }));
    expect(screen.getByText("yok")).toBeTruthy();
  });

  it("offers no clearing when required", () => {
    render(<FieldHarness required initial="2025-06-03" />);
    expect(screen.queryByRole("button", { name: "Temizle" })).toBeNull();
  });
});
