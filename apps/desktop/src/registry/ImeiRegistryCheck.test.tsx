import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ImeiRegistryCheck, type RegistryEntry } from "./ImeiRegistryCheck";
import type { RegistryView } from "./verdict";

const A = "356938035640011";
const B = "356938035640029";

function Host({
  imeis,
  views,
  initial = {},
}: {
  imeis: string[];
  views: Record<string, RegistryView>;
  initial?: Record<string, RegistryEntry>;
}) {
  const [value, setValue] = useState<Record<string, RegistryEntry>>(initial);
  return <ImeiRegistryCheck imeis={imeis} value={value} onChange={setValue} queries={{ views, recheck: recheckSpy }} />;
}

const recheckSpy = vi.fn();

afterEach(() => {
  cleanup();
  recheckSpy.mockClear();
});

describe("ImeiRegistryCheck", () => {
  it("labels one IMEI plainly and two by number, grouped in fours", () => {
    render(<Host imeis={[A]} views={{}} />);
    expect(screen.getByText("IMEI")).toBeTruthy();
    expect(screen.getByText("3569 3803 5640 011")).toBeTruthy();
    cleanup();
    render(<Host imeis={[A, B]} views={{}} />);
    expect(screen.getByText("IMEI 1")).toBeTruthy();
    expect(screen.getByRole("button", { name: "IMEI 2: Yeniden sorgula" })).toBeTruthy();
    expect(screen.getAllByText("Sorgu bekleniyor")).toHaveLength(2);
  });

  it("asks for an IMEI when the device has none", () => {
    render(<Host imeis={[]} views={{}} />);
    expect(screen.getByText("Sorgu için cihaza IMEI girin.")).toBeTruthy();
  });

  it("shows a not-found answer as unregistered with its own line", () => {
    const views = {
      [A]: {
        status: "done",
        result: "unregistered",
        statusText: "KAYIT BULUNAMADI",
        model: null,
        checkedAt: "2026-12-17T07:30:00Z",
      },
    } as const;
    render(<Host imeis={[A]} views={views} />);
    expect(screen.getByText("Kayıt bulunamadı")).toBeTruthy();
    expect(screen.getByText("!")).toBeTruthy();
  });

  it("marks an unclassified answer by hand: the stolen block comes and goes with the chip", () => {
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    const views = {
      [A]: {
        status: "done",
        result: null,
        statusText: "IMEI numarası kayıtlı.",
        model: null,
        checkedAt: "2026-12-17T07:30:00Z",
      },
    } as const;
    render(<Host imeis={[A]} views={views} />);
    expect(screen.getByText("Kontrol gerekli")).toBeTruthy();
    expect(screen.getByText("?")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "e-Devlet’i aç" }));
    expect(open).toHaveBeenCalledWith("https://www.turkiye.gov.tr/imei-sorgulama", "_blank", "noopener");
    expect(screen.getByText(/IMEI kopyalandı/)).toBeTruthy();
    const stolen = screen.getByRole("button", { name: "Çalıntı / kayıp" });
    fireEvent.click(stolen);
    expect(screen.getByRole("alert").textContent).toBe("Çalıntı/kayıp bildirimi olan cihaz alınamaz.");
    expect(stolen.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(stolen);
    expect(screen.queryByRole("alert")).toBeNull();
    open.mockRestore();
  });

  it("keeps a manual mark through a failed re-check", () => {
    render(
      <Host imeis={[A]} views={{ [A]: { status: "failed" } }} initial={{ [A]: { imei: A, result: "registered" } }} />,
    );
    expect(screen.queryByText(/Sorgulanamadı/)).toBeNull();
    expect(screen.getByRole("button", { name: "Kayıtlı" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("offers retry and the manual path after a failure, and no re-check while running", () => {
    render(<Host imeis={[A, B]} views={{ [A]: { status: "failed" }, [B]: { status: "pending" } }} />);
    expect(screen.getByText(/Sorgulanamadı · e-Devlet cevap vermedi/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "↻ Tekrar dene" }));
    expect(recheckSpy).toHaveBeenCalledWith(A);
    expect(screen.getByText("e-Devlet sorgulanıyor…")).toBeTruthy();
    expect((screen.getByRole("button", { name: "IMEI 2: Yeniden sorgula" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows the model line and the details on demand", () => {
    const views = {
      [A]: {
        status: "done",
        result: "registered",
        statusText: "IMEI NUMARASI KAYITLI",
        model: "Marka: Acme, Pazar Adı: Nova 5",
        checkedAt: "2026-12-17T07:30:00Z",
      },
    } as const;
    const { container } = render(<Host imeis={[A]} views={views} />);
    expect(screen.getByText("Kayıtlı")).toBeTruthy();
    expect(within(container).getByText(/e-Devlet: Acme · Nova 5/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Sorgu ayrıntıları" }));
    expect(screen.getByText("IMEI NUMARASI KAYITLI · Marka: Acme, Pazar Adı: Nova 5")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Ayrıntıları gizle" })).toBeTruthy();
  });
});
