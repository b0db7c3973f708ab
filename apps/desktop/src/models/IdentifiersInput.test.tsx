import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DeviceSummary } from "./api";
import type { DeviceIdentifier } from "./deviceChoice";
import { IdentifiersInput } from "./IdentifiersInput";

const lookups: { identifier: string; signal?: AbortSignal; resolve: (answer: unknown) => void }[] = [];
vi.mock("./api", () => ({
  lookupIdentifier: (_shopId: string, identifier: string, signal?: AbortSignal) =>
    new Promise((resolve) => lookups.push({ identifier, signal, resolve })),
}));

const VALID = "490154203237518";
const OTHER_VALID = "356938035643809";
const device = (id: string, name: string): DeviceSummary => ({ id, device: name, category: "phone", warranty: null });

let changes: DeviceIdentifier[][];
let known: DeviceSummary[];

function Harness({ category = "phone" as const }: { category?: "phone" | "laptop" }) {
  const [ids, setIds] = useState<DeviceIdentifier[]>([]);
  return (
    <IdentifiersInput
      shopId="7a1f2e3d-4c5b-4a69-9786-000000000001"
      category={category}
      identifiers={ids}
      onChange={(next) => {
        changes.push(next);
        setIds(next);
      }}
      onKnown={(d) => known.push(d)}
    />
  );
}

const type = (label: string, text: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
const answer = async (i: number, item: DeviceSummary | null, repairs = 0) => {
  await act(async () =>
    lookups[i].resolve({ item, repairs: Array.from({ length: repairs }, (_, n) => ({ id: `r${n}` })) }),
  );
};

beforeEach(() => {
  vi.useFakeTimers();
  lookups.length = 0;
  changes = [];
  known = [];
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("IdentifiersInput lookups", () => {
  it("looks a serial up once, 700 ms after the last key", () => {
    render(<Harness />);
    for (const text of ["C0", "C02", "C02F", "C02FK"]) {
      type("Seri no", text);
      act(() => vi.advanceTimersByTime(300));
    }
    expect(lookups).toHaveLength(0);
    act(() => vi.advanceTimersByTime(399));
    expect(lookups).toHaveLength(0);
    act(() => vi.advanceTimersByTime(1));
    expect(lookups.map((l) => l.identifier)).toEqual(["C02FK"]);
  });

  it("looks an IMEI up at once, and never again for an unchanged reading", () => {
    render(<Harness />);
    type("IMEI 1", VALID.slice(0, 14));
    expect(lookups).toHaveLength(0);
    type("IMEI 1", VALID);
    expect(lookups.map((l) => l.identifier)).toEqual([VALID]);
    type("IMEI 1", ` ${VALID} `);
    type("IMEI 2 (çift SIM)", VALID);
    expect(lookups).toHaveLength(1);
    expect(screen.getByText("İki IMEI aynı olamaz.")).toBeTruthy();
    expect(changes.at(-1)).toEqual([{ kind: "imei", value: VALID }]);
  });

  it("offers a device found, with its repairs, and reports it when used", async () => {
    render(<Harness />);
    type("IMEI 1", VALID);
    await answer(0, device("a", "Apple iPhone 13 · 128 GB"), 2);
    expect(screen.getByRole("status").textContent).toContain("Bu cihaz kayıtlı: Apple iPhone 13 · 128 GB · 2 tamir");
    fireEvent.click(screen.getByRole("button", { name: "Bu cihazı kullan" }));
    expect(known.map((d) => d.id)).toEqual(["a"]);
    type("IMEI 1", OTHER_VALID);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("drops an answer for a reading the user typed away from", async () => {
    render(<Harness />);
    type("IMEI 1", VALID);
    type("IMEI 1", OTHER_VALID);
    expect(lookups[0].signal?.aborted).toBe(true);
    await answer(0, device("old", "Eski cihaz"));
    expect(screen.queryByText("Bu cihazı kullan")).toBeNull();
    await answer(1, device("new", "Yeni cihaz"));
    expect(screen.getByRole("status").textContent).toContain("Yeni cihaz");
  });

  it("drops the pending serial lookup and answers in flight when closed", () => {
    const { unmount } = render(<Harness />);
    type("IMEI 1", VALID);
    type("Seri no", "C02FK1");
    unmount();
    act(() => vi.advanceTimersByTime(1000));
    expect(lookups).toHaveLength(1);
    expect(lookups[0].signal?.aborted).toBe(true);
  });

  it("shows the message of an identifier left unreadable and keeps it out of the choice", () => {
    render(<Harness />);
    type("IMEI 1", VALID.slice(0, 14));
    expect(screen.queryByText(/Geçerli bir IMEI değil/)).toBeNull();
    fireEvent.blur(screen.getByLabelText("IMEI 1"));
    expect(screen.getByText("Geçerli bir IMEI değil (15 hane, kontrol hanesi tutmuyor).")).toBeTruthy();
    type("Seri no", "ab");
    fireEvent.blur(screen.getByLabelText("Seri no"));
    expect(screen.getByText("Seri no 3–40 karakter olmalı.")).toBeTruthy();
    expect(changes.every((list) => list.length === 0)).toBe(true);
    expect(screen.getByText("IMEI / seri no girilmedi. Cihazı sonra bulmak zorlaşır.")).toBeTruthy();
  });

  it("keeps a scanner's Return from sending the form around it", () => {
    render(<Harness />);
    type("IMEI 1", VALID);
    expect(fireEvent.keyDown(screen.getByLabelText("IMEI 1"), { key: "Enter" })).toBe(false);
    expect(fireEvent.keyDown(screen.getByLabelText("IMEI 1"), { key: "a" })).toBe(true);
  });

  it("offers only the serial for a laptop", () => {
    render(<Harness category="laptop" />);
    expect(screen.queryByLabelText("IMEI 1")).toBeNull();
    expect(screen.getByLabelText("Seri no")).toBeTruthy();
  });
});
