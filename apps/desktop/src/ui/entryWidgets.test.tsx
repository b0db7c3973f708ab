import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { ChipPicker } from "./ChipPicker";
import { ApiError, firstRecordedText, networkText } from "../data/errors";
import { CollectPaymentDialog, type CollectPaymentDialogProps } from "./CollectPaymentDialog";
import { initialPaymentChoice, type PaymentChoiceState } from "./payment";
import { PaymentChoice } from "./PaymentChoice";
import { Step, StepLayout, StepList, StepPage, StepSummary } from "./StepForm";
import { installDialogSupport } from "./testSupport";

beforeAll(installDialogSupport);
afterEach(cleanup);

describe("step form", () => {
  it("shows marks by state and jumps from a summary line to its step", async () => {
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = vi.fn(function (this: Element) {
      scrolled.push(this.id);
    });
    const save = vi.fn();
    const user = userEvent.setup();
    render(
      <StepPage title="Yeni satış">
        <StepLayout>
          <StepList>
            <Step id="step-branch" number={1} title="Şube" state="done" />
            <Step id="step-basket" number={2} title="Sepet" state="todo" />
            <Step id="step-payment" number={3} title="Ödeme" state="bad" />
          </StepList>
          <StepSummary
            title="Özet"
            lines={[
              { id: "step-branch", label: "Şube", value: "Merkez", state: "done" },
              { id: "step-basket#1", label: "Ürün", state: "todo" },
              { id: "step-basket#2", label: "Ürün", value: "Kılıf", state: "warn" },
            ]}
            note="Eksik: Ödeme"
            action={{ label: "Kaydet", onClick: save, disabled: true }}
          />
        </StepLayout>
      </StepPage>,
    );
    const payment = screen.getByRole("region", { name: "Ödeme" });
    expect(payment.id).toBe("step-payment");
    expect(within(payment).getByRole("heading").textContent).toBe("✕Ödeme");
    expect(within(screen.getByRole("region", { name: "Sepet" })).getByRole("heading").textContent).toBe("2Sepet");

    const lines = within(screen.getByRole("complementary")).getAllByRole("button");
    expect(lines.map((line) => line.textContent)).toEqual(["✓ŞubeMerkez", "2Ürün—", "!ÜrünKılıf", "Kaydet"]);
    await user.click(lines[2]);
    expect(scrolled).toEqual(["step-basket"]);
    expect(screen.getByText("Eksik: Ödeme")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Kaydet" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows the error instead of the note", () => {
    render(
      <StepSummary
        title="Özet"
        lines={[]}
        note="Not"
        error="Stokta yeterli ürün yok."
        action={{ label: "Kaydet", onClick: () => {} }}
      />,
    );
    expect(screen.getByRole("alert").textContent).toBe("Stokta yeterli ürün yok.");
    expect(screen.queryByText("Not")).toBeNull();
  });
});

describe("ChipPicker", () => {
  function Harness({ onSubmit }: { onSubmit: () => void }) {
    const [selected, setSelected] = useState<string[]>(["battery"]);
    const [custom, setCustom] = useState<string[]>(["Hoparlör cızırtı"]);
    return (
      <form onSubmit={(event) => (event.preventDefault(), onSubmit())}>
        <ChipPicker
          label="Arızalar"
          options={[
            { value: "screen_broken", label: "Ekran kırık" },
            { value: "battery", label: "Batarya" },
          ]}
          selected={selected}
          onChange={setSelected}
          custom={custom}
          onCustomChange={setCustom}
          customPlaceholder="Başka arıza"
        />
        <output>{JSON.stringify([selected, custom])}</output>
      </form>
    );
  }

  it("toggles options, adds trimmed free entries once, and removes them", async () => {
    const onSubmit = vi.fn();
    const user = userEvent.setup();
    render(<Harness onSubmit={onSubmit} />);
    const group = screen.getByRole("group", { name: "Arızalar" });
    await user.click(within(group).getByRole("button", { name: "Ekran kırık" }));
    await user.click(within(group).getByRole("button", { name: "Batarya" }));
    const input = screen.getByRole("textbox", { name: "Başka arıza (Ekle)" });
    await user.type(input, "  Hoparlör cızırtı {Enter}");
    await user.type(input, "Kamera bulanık{Enter}");
    await user.type(input, "   {Enter}");
    expect(onSubmit).not.toHaveBeenCalled();
    expect(screen.getByRole("status").textContent).toBe(
      JSON.stringify([["screen_broken"], ["Hoparlör cızırtı", "Kamera bulanık"]]),
    );
    await user.type(input, "Tuş");
    fireEvent.blur(input);
    await user.click(screen.getByRole("button", { name: "Hoparlör cızırtı ×" }));
    expect(screen.getByRole("status").textContent).toBe(JSON.stringify([["screen_broken"], ["Kamera bulanık", "Tuş"]]));
  });
});

describe("PaymentChoice", () => {
  function Harness({ owed, initial }: { owed: number; initial: PaymentChoiceState }) {
    const [state, setState] = useState(initial);
    const credit = owed - 20000;
    return <PaymentChoice owed={owed} state={state} onChange={setState} credit={credit} />;
  }

  it("prefills the owed amount and switches modes keeping typed texts", async () => {
    const user = userEvent.setup();
    render(<Harness owed={125000} initial={initialPaymentChoice} />);
    expect(screen.getByText("₺1.250")).toBeTruthy();
    const amount = screen.getByRole("textbox", { name: "Alınan tutar (₺)" }) as HTMLInputElement;
    expect(amount.value).toBe("1250");
    await user.click(screen.getByRole("radio", { name: "Veresiye" }));
    expect(screen.queryByRole("textbox", { name: "Alınan tutar (₺)" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "Birden fazla yöntemle öde" }));
    await user.type(screen.getByRole("textbox", { name: "Kart" }), "200");
    await user.click(screen.getByRole("button", { name: "Tek yöntemle öde" }));
    await user.click(screen.getByRole("button", { name: "Birden fazla yöntemle öde" }));
    expect((screen.getByRole("textbox", { name: "Kart" }) as HTMLInputElement).value).toBe("200");
  });

  it("never shows a negative credit in mixed mode", () => {
    render(<Harness owed={10000} initial={{ ...initialPaymentChoice, mode: "mixed" }} />);
    expect(screen.getByText("Veresiye").nextSibling?.textContent).toBe("₺0");
  });
});

describe("CollectPaymentDialog", () => {
  function open(props: Partial<CollectPaymentDialogProps> = {}) {
    const onSubmit = vi.fn(() => Promise.resolve());
    const onClose = vi.fn();
    const refresh = vi.fn(() => Promise.resolve());
    const view = render(
      <CollectPaymentDialog open onClose={onClose} onSubmit={onSubmit} refresh={refresh} {...props} />,
    );
    return { onSubmit, onClose, refresh, view };
  }

  function deferred() {
    let settle: { resolve: () => void; reject: (error: unknown) => void } = { resolve: () => {}, reject: () => {} };
    const promise = new Promise<void>((resolve, reject) => (settle = { resolve, reject }));
    return { promise, ...settle };
  }

  it.each(["0", "-5", "abc", ""])("refuses %j with the amount message", async (typed) => {
    const user = userEvent.setup();
    const { onSubmit } = open();
    const amount = screen.getByRole("textbox", { name: "Tutar (₺)" });
    expect(document.activeElement).toBe(amount);
    if (typed) await user.type(amount, typed);
    await user.click(screen.getByRole("button", { name: "Ödeme al" }));
    expect(screen.getByText("Geçerli bir tutar girin.")).toBeTruthy();
    expect(onSubmit).not.toHaveBeenCalled();
    await user.type(amount, "1");
    expect(screen.queryByText("Geçerli bir tutar girin.")).toBeNull();
  });

  it("resends the same idempotency key after a failure, and a new one when opened anew", async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn().mockRejectedValueOnce(new ApiError(0, "network")).mockResolvedValue(undefined);
    const { onClose, refresh, view } = open({ suggested: 125050, onSubmit });
    expect((screen.getByRole("textbox", { name: "Tutar (₺)" }) as HTMLInputElement).value).toBe("1250,5");
    await user.click(screen.getByRole("radio", { name: "Kart" }));
    await user.type(screen.getByRole("textbox", { name: "Tutar (₺)" }), "{Enter}");
    await screen.findByText(networkText);
    expect(refresh).toHaveBeenCalledTimes(1);
    await user.click(screen.getByRole("button", { name: "Ödeme al" }));
    expect(onSubmit).toHaveBeenCalledTimes(2);
    expect(onClose).toHaveBeenCalledTimes(1);
    const [first, second] = onSubmit.mock.calls;
    expect(first[0]).toEqual({ amount: 125050, method: "card" });
    expect(first[1]).toMatch(/^[0-9a-f-]{36}$/);
    expect(second[1]).toBe(first[1]);
    expect(first[2]).toBeNull();

    const props = { onClose, onSubmit, refresh };
    view.rerender(<CollectPaymentDialog open={false} {...props} />);
    view.rerender(<CollectPaymentDialog open suggested={100} {...props} />);
    await user.click(screen.getByRole("button", { name: "Ödeme al" }));
    expect(onSubmit.mock.calls[2][1]).not.toBe(first[1]);
  });

  it("asks for the till's branch when several are open", async () => {
    const user = userEvent.setup();
    const branches = [
      { id: "b1", name: "Merkez" },
      { id: "b2", name: "Kadıköy" },
    ];
    const { onSubmit } = open({ suggested: 5000, branches, title: "Tahsil et" });
    const submit = screen.getByRole("button", { name: "Tahsil et" }) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);
    await user.click(screen.getByRole("radio", { name: "Kadıköy" }));
    await user.click(submit);
    expect(onSubmit).toHaveBeenCalledWith({ amount: 5000, method: "cash" }, expect.any(String), "b2");
  });

  it("sends once while a payment runs, ignores closing, and stays busy until an unknown outcome is read again", async () => {
    const user = userEvent.setup();
    const answer = deferred();
    const reread = deferred();
    const onSubmit = vi.fn(() => answer.promise);
    const refresh = vi.fn(() => reread.promise);
    const { onClose } = open({ suggested: 100, onSubmit, refresh });
    const button = () => screen.getByRole("button", { name: "Ödeme al" }) as HTMLButtonElement;
    await user.dblClick(button());
    await user.keyboard("{Enter}");
    expect(onSubmit).toHaveBeenCalledTimes(1);
    expect(button().disabled).toBe(true);
    await user.keyboard("{Escape}");
    await user.click(screen.getByRole("button", { name: "Kapat" }));
    expect(onClose).not.toHaveBeenCalled();

    answer.reject(new ApiError(502, "internal"));
    await screen.findByText("Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.");
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(button().disabled).toBe(true);
    reread.resolve();
    await waitFor(() => expect(button().disabled).toBe(false));
  });

  it.each([
    [
      "a refusal changes nothing and reads nothing again",
      new ApiError(422, "overpaid"),
      0,
      "Ödenen tutar son fiyatı aşıyor. Fazlasını iade olarak girin.",
    ],
    [
      "a retry with another amount finds the first one booked",
      new ApiError(422, "validation_failed", { reason: "idempotency_key_reused" }),
      1,
      firstRecordedText,
    ],
  ])("%s", async (_name, failure, reads, text) => {
    const user = userEvent.setup();
    const refresh = vi.fn(() => Promise.resolve());
    open({ suggested: 100, onSubmit: () => Promise.reject(failure), refresh });
    await user.click(screen.getByRole("button", { name: "Ödeme al" }));
    await screen.findByText(text);
    expect(refresh).toHaveBeenCalledTimes(reads);
  });
});
