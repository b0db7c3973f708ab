import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installAnsweringShell, type BridgeCall, type CommandAnswer } from "../../tests/unit/shellBridge";
import { installDialogSupport } from "../ui/testSupport";
import { PrintMenu } from "./PrintMenu";
import { ordinaryRepair } from "./printFixtures";
import { repairLabelData } from "../records/repairs/record";
import { loadPrintSettings, PRINT_SETTINGS_KEY } from "./settings";
import { buildZplLabel, defaultLabelSetup } from "./zpl";

installDialogSupport();

let calls: BridgeCall[];
let answers: Record<string, CommandAnswer>;
let release: (() => void) | null;

function installShell() {
  release = null;
  ({ calls, answers } = installAnsweringShell({
    list_printers: () => ["Zebra"],
    printer_status: () => null,
    print_raw: () => null,
  }));
}

function store(settings: object) {
  localStorage.setItem(PRINT_SETTINGS_KEY, JSON.stringify(settings));
  loadPrintSettings();
}

function renderMenu(extra?: React.ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <PrintMenu repair={ordinaryRepair} shopName="Tekno GSM" branchName="Kadıköy" pickupDays={30}>
        {extra}
      </PrintMenu>
    </QueryClientProvider>,
  );
}

const printCalls = () => calls.filter((c) => c.command === "print_raw").map(({ command, args }) => ({ command, args }));

function pressCtrlP(init: KeyboardEventInit = {}) {
  const event = new KeyboardEvent("keydown", {
    key: "p",
    code: "KeyP",
    ctrlKey: true,
    bubbles: true,
    cancelable: true,
    ...init,
  });
  act(() => {
    document.body.dispatchEvent(event);
  });
  return event;
}

beforeEach(() => {
  localStorage.clear();
  installShell();
  vi.spyOn(window, "print").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete globalThis.__SHELL_BRIDGE__;
  delete globalThis.isShell;
  localStorage.clear();
  loadPrintSettings();
  document.getElementById("print-root")?.remove();
  document.getElementById("print-style")?.remove();
});

const zebra = { kind: "system", name: "Zebra" };

describe("print menu", () => {
  it("shows its buttons in order with the caller's between the form and the settings", () => {
    renderMenu(<button type="button">Takip Linki</button>);
    expect(screen.getByRole("heading", { name: "Yazdır ve paylaş" })).toBeTruthy();
    const names = screen.getAllByRole("button").map((b) => b.textContent);
    expect(names).toEqual(["Etiket bas", "Servis formu", "Takip Linki", "Yazıcı ayarları"]);
    expect(screen.getByRole("button", { name: "Etiket bas" }).getAttribute("title")).toBe("Ctrl/⌘ + P");
  });

  it("sends the label built from the saved roll to the saved printer and says so", async () => {
    store({ target: zebra, setup: { widthMm: 50, heightMm: 30 } });
    renderMenu();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Etiket bas" })));
    expect(printCalls()).toEqual([
      {
        command: "print_raw",
        args: {
          target: zebra,
          data: buildZplLabel(repairLabelData(ordinaryRepair, "Tekno GSM"), {
            ...defaultLabelSetup,
            widthMm: 50,
            heightMm: 30,
          }),
        },
      },
    ]);
    expect(screen.getByRole("status").textContent).toBe("Yazıcıya gönderildi.");
    expect(window.print).not.toHaveBeenCalled();
  });

  it("shows a native rejection word for word", async () => {
    store({ target: zebra });
    answers.print_raw = () => {
      throw "Yazıcı bağlı değil ya da kapalı. Kablosunu ve gücünü kontrol edin.";
    };
    renderMenu();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Etiket bas" })));
    expect(screen.getByRole("alert").textContent).toBe(
      "Yazıcı bağlı değil ya da kapalı. Kablosunu ve gücünü kontrol edin.",
    );
  });

  it("asks for a printer and opens the settings when none is usable", async () => {
    store({ target: { kind: "network", host: "  " } });
    renderMenu();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Etiket bas" })));
    expect(printCalls()).toHaveLength(0);
    expect(screen.getByText("Önce yazıcı ayarlarından bir etiket yazıcısı seçin.")).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Yazıcı ayarları (bu bilgisayar)" })).toBeTruthy();
  });

  it("prints the HTML label through the print dialog in dialog mode, with no printer", async () => {
    store({ labelMode: "dialog" });
    renderMenu();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Etiket bas" })));
    expect(window.print).toHaveBeenCalledTimes(1);
    expect(printCalls()).toHaveLength(0);
    expect(document.querySelector("#print-root .qr svg")).not.toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("prints the service form in both modes", async () => {
    for (const labelMode of ["zpl", "dialog"]) {
      store({ labelMode });
      const view = renderMenu();
      fireEvent.click(screen.getByRole("button", { name: "Servis formu" }));
      expect(document.querySelector("#print-root .terms li:nth-child(5)")?.textContent).toContain("30 gün");
      view.unmount();
    }
    expect(window.print).toHaveBeenCalledTimes(2);
    expect(printCalls()).toHaveLength(0);
  });
});

describe("Ctrl/Cmd+P", () => {
  it("prints one label, suppresses the webview's print, and ignores the key held down", async () => {
    store({ target: zebra });
    renderMenu();
    const first = pressCtrlP();
    expect(first.defaultPrevented).toBe(true);
    // Key repeats keep coming after the first label went out.
    await act(async () => {});
    for (let i = 0; i < 5; i++) {
      expect(pressCtrlP({ repeat: true }).defaultPrevented).toBe(true);
      await act(async () => {});
    }
    expect(printCalls()).toHaveLength(1);
    expect(window.print).not.toHaveBeenCalled();
  });

  it("starts no second send while one is in flight, and shows the printing text", async () => {
    store({ target: zebra });
    answers.print_raw = () => new Promise<null>((done) => (release = () => done(null)));
    renderMenu();
    pressCtrlP({ key: "P", ctrlKey: false, metaKey: true });
    await act(async () => {});
    const button = screen.getByRole("button", { name: "Gönderiliyor…" }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    pressCtrlP();
    fireEvent.click(button);
    await act(async () => {});
    expect(printCalls()).toHaveLength(1);
    await act(async () => release?.());
    expect(screen.getByRole("button", { name: "Etiket bas" })).toBeTruthy();
    pressCtrlP();
    await act(async () => {});
    expect(printCalls()).toHaveLength(2);
  });

  it("acts on the repair shown now, with one listener", async () => {
    store({ target: zebra });
    const add = vi.spyOn(window, "addEventListener");
    const client = new QueryClient();
    const view = render(
      <QueryClientProvider client={client}>
        <PrintMenu repair={ordinaryRepair} shopName="Tekno GSM" branchName="" pickupDays={15} />
      </QueryClientProvider>,
    );
    view.rerender(
      <QueryClientProvider client={client}>
        <PrintMenu
          repair={{ ...ordinaryRepair, ticketNo: 2001 }}
          shopName="Mavi İletişim"
          branchName=""
          pickupDays={15}
        />
      </QueryClientProvider>,
    );
    expect(add.mock.calls.filter(([type]) => type === "keydown")).toHaveLength(1);
    pressCtrlP();
    await act(async () => {});
    const data = String(printCalls()[0].args.data);
    expect(data).toContain("^FD#2001^FS");
    expect(data).toContain("^FDMavi İletişim^FS");
  });

  it("leaves other shortcuts alone", () => {
    renderMenu();
    expect(pressCtrlP({ key: "s", code: "KeyS" }).defaultPrevented).toBe(false);
    expect(pressCtrlP({ ctrlKey: false }).defaultPrevented).toBe(false);
  });
});
