import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installAnsweringShell, type BridgeCall, type CommandAnswer } from "../../tests/unit/shellBridge";
import { installDialogSupport } from "../ui/testSupport";
import { registerPrintCounterSettings } from "./PrintCounterSlot";
import { PrintSettingsDialog } from "./PrintSettingsDialog";
import { getPrintSettings, loadPrintSettings, PRINT_SETTINGS_KEY } from "./settings";
import { zplTestLabel, defaultLabelSetup } from "./zpl";

installDialogSupport();

let calls: BridgeCall[];
let answers: Record<string, CommandAnswer>;

function installShell() {
  ({ calls, answers } = installAnsweringShell({
    list_printers: () => ["Zebra", "Ofis"],
    printer_status: () => null,
    print_raw: () => null,
  }));
}

function store(settings: object) {
  localStorage.setItem(PRINT_SETTINGS_KEY, JSON.stringify(settings));
  loadPrintSettings();
}

const stored = () => JSON.parse(localStorage.getItem(PRINT_SETTINGS_KEY) ?? "null");
const callsOf = (command: string) => calls.filter((c) => c.command === command);
/** Until the queue list has been answered (the select then holds the listed queues). */
const settle = () => waitFor(() => expect(select().options.length).toBeGreaterThan(2), { timeout: 4_000 });

function renderDialog() {
  const onClose = vi.fn();
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const view = render(
    <QueryClientProvider client={client}>
      <PrintSettingsDialog onClose={onClose} />
    </QueryClientProvider>,
  );
  return { ...view, onClose };
}

const select = () => screen.getByLabelText("Yazıcı") as HTMLSelectElement;
const widthField = () => screen.getByLabelText("Genişlik (mm)") as HTMLInputElement;

beforeEach(() => {
  localStorage.clear();
  loadPrintSettings();
  installShell();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete globalThis.__SHELL_BRIDGE__;
  delete globalThis.isShell;
  localStorage.clear();
  loadPrintSettings();
});

// The machine may be busy: each test gets room beyond the default five seconds.
vi.setConfig({ testTimeout: 15_000 });

describe("print settings dialog in the shell", () => {
  it("shows the defaults: ZPL, no printer, 58 × 40 mm, direct thermal, darkness 0, 203 dpi, sends off", async () => {
    renderDialog();
    await settle();
    expect(screen.getByRole("heading", { name: "Yazıcı ayarları (bu bilgisayar)" })).toBeTruthy();
    expect(screen.getByRole("radio", { name: "Zebra / ZPL (doğrudan)" }).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByText(/pencere açılmadan, tek tıkla basar/)).toBeTruthy();
    expect(Array.from(select().options, (o) => [o.value, o.text])).toEqual([
      ["", "Yazıcı seçin"],
      ["Zebra", "Zebra"],
      ["Ofis", "Ofis"],
      ["__network__", "Ağ yazıcısı (IP adresi)"],
    ]);
    expect(select().value).toBe("");
    expect(widthField().value).toBe("58");
    expect((screen.getByLabelText("Yükseklik (mm)") as HTMLInputElement).value).toBe("40");
    expect(screen.getByRole("radio", { name: "Termal (ribbonsuz)" }).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByLabelText("Koyuluk (0)")).toBeTruthy();
    expect(screen.getByRole("radio", { name: "203 dpi" }).getAttribute("aria-checked")).toBe("true");
    expect((screen.getByRole("button", { name: "Test etiketi bas" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Kalibre et" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByTestId("printer-status")).toBeNull();
    expect(callsOf("printer_status")).toHaveLength(0);
  });

  it("saves queue and network choices at once, keeping the host only between network choices", async () => {
    renderDialog();
    await settle();
    fireEvent.change(select(), { target: { value: "Zebra" } });
    expect(stored().target).toEqual({ kind: "system", name: "Zebra" });
    fireEvent.change(select(), { target: { value: "__network__" } });
    expect(stored().target).toEqual({ kind: "network", host: "" });
    expect(screen.queryByTestId("printer-status")).toBeNull();
    const host = screen.getByPlaceholderText("Örn. 192.168.1.50") as HTMLInputElement;
    fireEvent.change(host, { target: { value: " 192.168.1.50 " } });
    expect(stored().target).toEqual({ kind: "network", host: "192.168.1.50" });
    expect(host.value).toBe(" 192.168.1.50 ");
    fireEvent.change(select(), { target: { value: "Ofis" } });
    fireEvent.change(select(), { target: { value: "__network__" } });
    expect(stored().target).toEqual({ kind: "network", host: "" });
    fireEvent.change(select(), { target: { value: "" } });
    expect(stored().target).toBeNull();
  });

  it("lets the width be typed as 100, and saves 15 for 5 when leaving the field", () => {
    renderDialog();
    const field = widthField();
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: "1" } });
    expect(field.value).toBe("1");
    expect(stored()?.setup.widthMm ?? 58).toBe(58);
    fireEvent.change(field, { target: { value: "10" } });
    fireEvent.change(field, { target: { value: "100" } });
    expect(stored().setup.widthMm).toBe(100);
    fireEvent.blur(field);
    expect(field.value).toBe("100");
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: "5" } });
    expect(stored().setup.widthMm).toBe(100);
    fireEvent.keyDown(field, { key: "Enter" });
    expect(stored().setup.widthMm).toBe(15);
    expect(field.value).toBe("15");
  });

  it("saves the entry when the dialog closes while typing", () => {
    const view = renderDialog();
    fireEvent.change(widthField(), { target: { value: "500" } });
    view.unmount();
    expect(stored().setup.widthMm).toBe(104);
  });

  it("saves media, darkness and resolution", () => {
    renderDialog();
    fireEvent.click(screen.getByRole("radio", { name: "Ribbonlu" }));
    fireEvent.change(screen.getByLabelText("Koyuluk (0)"), { target: { value: "10" } });
    fireEvent.click(screen.getByRole("radio", { name: "300 dpi" }));
    expect(stored().setup).toEqual({ ...defaultLabelSetup, media: "ribbon", darkness: 10, dpi: 300 });
    expect(screen.getByLabelText("Koyuluk (+10)")).toBeTruthy();
  });

  it("shows the status line, asks again every 4 s and afresh for a new target", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: false });
    store({ target: { kind: "system", name: "Zebra" } });
    let answerFirst: (text: string) => void = () => {};
    let answer: () => Promise<string | null> = () => new Promise((done) => (answerFirst = done));
    answers.printer_status = () => answer();
    renderDialog();
    await act(async () => vi.advanceTimersByTimeAsync(10));
    expect(screen.getByTestId("printer-status").textContent).toBe("Bağlantı kontrol ediliyor…");
    await act(async () => {
      answerFirst("Yazıcı duraklatılmış.");
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(screen.getByTestId("printer-status").textContent).toBe("Yazıcı duraklatılmış.");
    expect(callsOf("printer_status")).toHaveLength(1);
    answer = async () => "Yazıcı duraklatılmış.";
    await act(async () => vi.advanceTimersByTimeAsync(3_800));
    expect(callsOf("printer_status")).toHaveLength(1);
    await act(async () => vi.advanceTimersByTimeAsync(300));
    expect(callsOf("printer_status").map((c) => c.args.target)).toEqual([
      { kind: "system", name: "Zebra" },
      { kind: "system", name: "Zebra" },
    ]);
    answer = async () => null;
    await act(async () => vi.advanceTimersByTimeAsync(4_000));
    expect(screen.getByTestId("printer-status").textContent).toBe("Bağlı");
    expect(callsOf("printer_status")).toHaveLength(3);
    fireEvent.change(select(), { target: { value: "Ofis" } });
    await act(async () => vi.advanceTimersByTimeAsync(10));
    expect(callsOf("printer_status").at(-1)?.args.target).toEqual({ kind: "system", name: "Ofis" });
    answers.printer_status = () => Promise.reject("printer_status failed");
    await act(async () => vi.advanceTimersByTimeAsync(4_000));
    expect(screen.getByTestId("printer-status").textContent).toBe("Bağlı");
  });

  it("sends the test label and the calibration, showing the outcome", async () => {
    store({ target: { kind: "network", host: "10.0.0.9" }, setup: { widthMm: 50, heightMm: 30 } });
    renderDialog();
    await settle();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Test etiketi bas" })));
    expect(callsOf("print_raw")[0].args).toEqual({
      target: { kind: "network", host: "10.0.0.9" },
      data: zplTestLabel({ ...defaultLabelSetup, widthMm: 50, heightMm: 30 }),
    });
    expect(screen.getByText("Yazıcıya gönderildi.")).toBeTruthy();
    answers.print_raw = () => {
      throw "Yazıcıya bağlanılamadı (10.0.0.9): Connection refused";
    };
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Kalibre et" })));
    expect(callsOf("print_raw")[1].args.data).toBe("~JC");
    expect(screen.getByRole("alert").textContent).toBe("Yazıcıya bağlanılamadı (10.0.0.9): Connection refused");
    answers.print_raw = () => null;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Kalibre et" })));
    expect(screen.getByText("Kalibrasyon gönderildi.")).toBeTruthy();
  });

  it("shows the no-printers hint only after a successful empty list", async () => {
    answers.list_printers = () => [];
    const first = renderDialog();
    expect(await screen.findByText(/kayıtlı yazıcı bulunamadı/, {}, { timeout: 4_000 })).toBeTruthy();
    first.unmount();
    answers.list_printers = () => {
      throw "lpstat: No such file or directory";
    };
    renderDialog();
    await waitFor(() => expect(callsOf("list_printers")).toHaveLength(2), { timeout: 4_000 });
    await act(async () => {});
    expect(screen.queryByText(/kayıtlı yazıcı bulunamadı/)).toBeNull();
    expect(select().options).toHaveLength(2);
  });

  it("hides the printer part in dialog mode, keeps the print-station place, and closes with Tamam", async () => {
    registerPrintCounterSettings(() => <p>istasyon bölümü</p>);
    const { onClose } = renderDialog();
    fireEvent.click(screen.getByRole("radio", { name: "Yazdırma penceresiyle" }));
    expect(stored().labelMode).toBe("dialog");
    expect(screen.queryByLabelText("Yazıcı")).toBeNull();
    expect(screen.getByText(/sistemin yazdırma penceresi açılır/)).toBeTruthy();
    expect(screen.getByText("istasyon bölümü")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Tamam" }));
    expect(onClose).toHaveBeenCalled();
    expect(getPrintSettings().labelMode).toBe("dialog");
  });
});

describe("print settings dialog in a plain browser", () => {
  it("says direct printing needs the desktop program and asks nothing native", async () => {
    delete globalThis.isShell;
    registerPrintCounterSettings(() => <p>istasyon bölümü</p>);
    renderDialog();
    await act(async () => {});
    expect(screen.getByText("Doğrudan yazdırma yalnızca masaüstü uygulamasında çalışır.")).toBeTruthy();
    expect(screen.queryByLabelText("Yazıcı")).toBeNull();
    expect(screen.queryByText("istasyon bölümü")).toBeNull();
    expect(calls).toHaveLength(0);
  });
});
