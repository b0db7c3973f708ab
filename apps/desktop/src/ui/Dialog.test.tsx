import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { ConfirmDialog, Dialog } from "./Dialog";
import { installDialogSupport } from "./testSupport";

beforeAll(installDialogSupport);

function Owner({ busy }: { busy: boolean }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <Dialog open={open} onClose={() => !busy && setOpen(false)} title="Ödeme al">
        <input aria-label="Tutar" />
      </Dialog>
      <span>{open ? "açık" : "kapalı"}</span>
    </>
  );
}

afterEach(cleanup);

describe("Dialog", () => {
  it("asks its owner on Escape: a busy owner keeps it open", async () => {
    const user = userEvent.setup();
    render(<Owner busy={true} />);
    await user.click(screen.getByRole("textbox", { name: "Tutar" }));
    await user.keyboard("{Escape}");
    expect(screen.getByText("açık")).toBeTruthy();
    expect(screen.getByRole("dialog", { name: "Ödeme al" })).toBeTruthy();
  });

  it("closes through the owner on Escape, the close button and the backdrop", async () => {
    const user = userEvent.setup();
    const { unmount } = render(<Owner busy={false} />);
    await user.click(screen.getByRole("textbox", { name: "Tutar" }));
    await user.keyboard("{Escape}");
    expect(screen.getByText("kapalı")).toBeTruthy();
    expect(screen.queryByRole("textbox", { name: "Tutar" })).toBeNull();
    unmount();

    render(<Owner busy={false} />);
    await user.click(screen.getByRole("button", { name: "Kapat" }));
    expect(screen.getByText("kapalı")).toBeTruthy();
  });

  it("treats a click on the dialog element itself as the backdrop", async () => {
    const onClose = vi.fn();
    const user = userEvent.setup();
    render(
      <Dialog open onClose={onClose} title="Başlık">
        <p>içerik</p>
      </Dialog>,
    );
    await user.click(screen.getByText("içerik"));
    expect(onClose).not.toHaveBeenCalled();
    await user.click(screen.getByRole("dialog"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("ConfirmDialog", () => {
  it("opens with the focus on cancel, so Enter cancels", async () => {
    const onCancel = vi.fn();
    const onConfirm = vi.fn();
    const user = userEvent.setup();
    render(
      <ConfirmDialog
        open
        title="Silinsin mi?"
        body="Geri alınamaz."
        actionLabel="Sil"
        onCancel={onCancel}
        onConfirm={onConfirm}
      />,
    );
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Vazgeç" }));
    await user.keyboard("{Enter}");
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it("disables both buttons while pending", () => {
    render(
      <ConfirmDialog open pending title="T" body="B" actionLabel="Sil" onCancel={() => {}} onConfirm={() => {}} />,
    );
    expect((screen.getByRole("button", { name: "Vazgeç" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Sil" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
