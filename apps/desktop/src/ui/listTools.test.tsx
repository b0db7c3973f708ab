import { act, cleanup, render, renderHook, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useRef, useState } from "react";
import { createMemoryRouter, Link, RouterProvider, useLocation } from "react-router-dom";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { Dialog } from "./Dialog";
import { FilterToggle, SortSelect, useDebounced } from "./listTools";
import { ScannerKeyFocus } from "./ScannerKeyFocus";
import { installDialogSupport } from "./testSupport";
import { UnsavedChangesGuard } from "./UnsavedChangesGuard";

beforeAll(installDialogSupport);
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("SortSelect", () => {
  const options = [
    { value: "newest", label: "En yeni" },
    { value: "priceDesc", label: "Fiyat: yüksekten düşüğe" },
    { value: "ageDesc", label: "En eski kayıt" },
    { value: "priceAsc", label: "Fiyat: düşükten yükseğe", short: "Ucuz önce" },
  ] as const;

  it.each([
    ["priceDesc", "Fiyat ↓"],
    ["ageDesc", "En eski kayıt"],
    ["priceAsc", "Ucuz önce"],
  ])("for %s shows %j", (value, shown) => {
    render(<SortSelect label="Sırala" value={value} onChange={() => {}} options={options} />);
    const select = screen.getByRole("combobox", { name: "Sırala" });
    const pill = select.parentElement!;
    expect(pill.textContent?.startsWith(shown)).toBe(true);
    expect(pill.title).toBe(`Sırala: ${options.find((option) => option.value === value)!.label}`);
  });

  it("reports the chosen value", async () => {
    const onChange = vi.fn();
    const user = userEvent.setup();
    render(<SortSelect label="Sırala" value="newest" onChange={onChange} options={options} />);
    await user.selectOptions(screen.getByRole("combobox", { name: "Sırala" }), "priceAsc");
    expect(onChange).toHaveBeenCalledWith("priceAsc");
  });
});

describe("FilterToggle", () => {
  it("reports the opposite of its state and exposes it as pressed", async () => {
    const onChange = vi.fn();
    const user = userEvent.setup();
    render(<FilterToggle label="Gecikenler" on={true} onChange={onChange} />);
    const button = screen.getByRole("button", { name: "Gecikenler" });
    expect(button.getAttribute("aria-pressed")).toBe("true");
    await user.click(button);
    expect(onChange).toHaveBeenCalledWith(false);
  });
});

describe("useDebounced", () => {
  it("gives the value once it has rested for 300 ms; each change restarts the wait", () => {
    vi.useFakeTimers();
    const { result, rerender } = renderHook(({ value }) => useDebounced(value), { initialProps: { value: "" } });
    rerender({ value: "ip" });
    act(() => vi.advanceTimersByTime(200));
    rerender({ value: "iph" });
    act(() => vi.advanceTimersByTime(299));
    expect(result.current).toBe("");
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toBe("iph");
  });
});

describe("ScannerKeyFocus", () => {
  function ListScreen({ dialogOpen = false }: { dialogOpen?: boolean }) {
    const search = useRef<HTMLInputElement>(null);
    return (
      <>
        <ScannerKeyFocus search={search} />
        <input ref={search} aria-label="Ara" />
        <input aria-label="Not" />
        <button type="button">Satır</button>
        <Dialog open={dialogOpen} onClose={() => {}} title="Pencere">
          <button type="button">İçeride</button>
        </Dialog>
      </>
    );
  }

  it("moves typed characters into the search box, Shift included", async () => {
    const user = userEvent.setup();
    render(<ListScreen />);
    await user.click(screen.getByRole("button", { name: "Satır" }));
    await user.keyboard("T");
    const search = screen.getByRole("textbox", { name: "Ara" }) as HTMLInputElement;
    expect(document.activeElement).toBe(search);
    await user.keyboard("AMREL");
    expect(search.value).toBe("TAMREL");
  });

  it.each([
    ["Enter", "{Enter}"],
    ["an arrow", "{ArrowDown}"],
    ["Ctrl with a letter", "{Control>}k{/Control}"],
    ["Alt with a letter", "{Alt>}k{/Alt}"],
  ])("ignores %s", async (_, keys) => {
    const user = userEvent.setup();
    render(<ListScreen />);
    const row = screen.getByRole("button", { name: "Satır" });
    row.focus();
    await user.keyboard(keys);
    expect(document.activeElement).toBe(row);
  });

  it("leaves typing in another input alone", async () => {
    const user = userEvent.setup();
    render(<ListScreen />);
    await user.type(screen.getByRole("textbox", { name: "Not" }), "abc");
    expect((screen.getByRole("textbox", { name: "Not" }) as HTMLInputElement).value).toBe("abc");
    expect((screen.getByRole("textbox", { name: "Ara" }) as HTMLInputElement).value).toBe("");
  });

  it("does nothing while a dialog is open", async () => {
    const user = userEvent.setup();
    render(<ListScreen dialogOpen />);
    const inside = screen.getByRole("button", { name: "İçeride" });
    inside.focus();
    await user.keyboard("x");
    expect(document.activeElement).toBe(inside);
  });
});

describe("UnsavedChangesGuard", () => {
  function NewRepair() {
    const [dirty, setDirty] = useState(false);
    const location = useLocation();
    return (
      <>
        <UnsavedChangesGuard when={dirty} />
        <button type="button" onClick={() => setDirty(true)}>
          Yaz
        </button>
        <Link to="/repairs/new?status=ready">Filtre</Link>
        <Link to="/repairs">Liste</Link>
        <output>{location.pathname + location.search}</output>
      </>
    );
  }

  function renderAt(path: string) {
    const router = createMemoryRouter([{ path: "*", element: <NewRepair /> }], { initialEntries: [path] });
    render(<RouterProvider router={router} />);
    return router;
  }

  it("lets a change of the search part through but asks before leaving the form", async () => {
    const user = userEvent.setup();
    renderAt("/repairs/new");
    await user.click(screen.getByRole("button", { name: "Yaz" }));
    await user.click(screen.getByRole("link", { name: "Filtre" }));
    expect(screen.getByRole("status").textContent).toBe("/repairs/new?status=ready");

    await user.click(screen.getByRole("link", { name: "Liste" }));
    expect(screen.getByRole("dialog", { name: "Kaydedilmemiş bilgiler var" })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Forma dön" }));
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("status").textContent).toBe("/repairs/new?status=ready");

    await user.click(screen.getByRole("link", { name: "Liste" }));
    await user.click(screen.getByRole("button", { name: "Çık, bilgiler silinsin" }));
    expect(screen.getByRole("status").textContent).toBe("/repairs");
  });

  it("asks nothing while the form is untouched", async () => {
    const user = userEvent.setup();
    renderAt("/repairs/new");
    await user.click(screen.getByRole("link", { name: "Liste" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("status").textContent).toBe("/repairs");
  });
});
