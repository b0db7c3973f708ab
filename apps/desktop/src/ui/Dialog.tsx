// The modal dialog of the platform, and the confirmation built on it.
import { useEffect, useId, useRef, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { Button, cx } from "./FormKit";
import { isSaveKey, submitDialogForm } from "./saveKey";
import { kitTexts } from "./texts";

export interface DialogProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  children?: ReactNode;
  wide?: boolean;
}

/**
 * Escape and a click on the backdrop only ask the owner to close (onClose);
 * the owner decides, so a dialog whose request is still running stays open.
 * The element marked `data-autofocus` takes the focus when the dialog opens.
 * Ctrl+Enter or Cmd+Enter submits the dialog's form while its submit button is enabled.
 */
export function Dialog({ open, onClose, title, children, wide }: DialogProps) {
  const ref = useRef<HTMLDialogElement>(null);
  const titleId = useId();

  useEffect(() => {
    const dialog = ref.current;
    if (!dialog) return;
    if (open && !dialog.open) {
      dialog.showModal();
      dialog.querySelector<HTMLElement>("[data-autofocus]")?.focus();
    } else if (!open && dialog.open) {
      dialog.close();
    }
  }, [open]);

  // The dialog may unmount while shown (its owner went away): leave no modal behind.
  useEffect(() => {
    const dialog = ref.current;
    return () => {
      if (dialog?.open) dialog.close();
    };
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDialogElement>) => {
    if (isSaveKey(event)) {
      // The dialog's own form saves; the page under it must not.
      event.preventDefault();
      event.stopPropagation();
      submitDialogForm(event.currentTarget, event.target);
      return;
    }
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    onClose();
  };

  const onBackdropClick = (event: MouseEvent<HTMLDialogElement>) => {
    // The dialog's own box is filled by its content, so a click landing on the
    // element itself is a click on the backdrop.
    if (event.target === event.currentTarget) onClose();
  };

  return (
    <dialog
      ref={ref}
      className={cx("ui-dialog", wide && "ui-dialog-wide")}
      aria-labelledby={titleId}
      onKeyDown={onKeyDown}
      onCancel={(event) => event.preventDefault()}
      onClick={onBackdropClick}
    >
      {open && (
        <div className="ui-dialog-box">
          <header className="ui-dialog-head">
            <h2 id={titleId} className="ui-dialog-title">
              {title}
            </h2>
            <button type="button" className="ui-dialog-close" aria-label={kitTexts.close} onClick={onClose}>
              ✕
            </button>
          </header>
          <div className="ui-dialog-body">{children}</div>
        </div>
      )}
    </dialog>
  );
}

export interface ConfirmDialogProps {
  open: boolean;
  title: ReactNode;
  body: ReactNode;
  actionLabel: ReactNode;
  cancelLabel?: ReactNode;
  onCancel: () => void;
  onConfirm: () => void;
  pending?: boolean;
}

/** The cancel button has the focus on opening, so Enter right away cancels. */
export function ConfirmDialog({
  open,
  title,
  body,
  actionLabel,
  cancelLabel = kitTexts.cancel,
  onCancel,
  onConfirm,
  pending = false,
}: ConfirmDialogProps) {
  return (
    <Dialog open={open} onClose={onCancel} title={title}>
      <p className="ui-confirm-body">{body}</p>
      <div className="ui-confirm-actions">
        <Button kind="second" data-autofocus onClick={onCancel} disabled={pending}>
          {cancelLabel}
        </Button>
        <Button kind="danger" onClick={onConfirm} disabled={pending}>
          {actionLabel}
        </Button>
      </div>
    </Dialog>
  );
}
