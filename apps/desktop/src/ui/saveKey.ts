// Ctrl+Enter (Cmd+Enter on a Mac keyboard) saves the form in front: a step form's
// summary button, or the submit button of the form inside an open dialog.
import { useEffect, useRef } from "react";

export const isSaveKey = (event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey">) =>
  event.key === "Enter" && (event.ctrlKey || event.metaKey) && !event.altKey;

/** Submits the form holding the key's target (else the dialog's first form) when its submit button is enabled. */
export function submitDialogForm(dialog: HTMLElement, target: EventTarget | null): boolean {
  const form =
    (target instanceof Element ? target.closest("form") : null) ?? dialog.querySelector<HTMLFormElement>("form");
  if (!form || !dialog.contains(form)) return false;
  const submit = form.querySelector<HTMLButtonElement>('button[type="submit"]');
  if (!submit || submit.disabled) return false;
  form.requestSubmit(submit);
  return true;
}

/**
 * The step form's save on the key, wherever the focus is on the page, while the
 * save is enabled. Keys pressed inside a dialog belong to the dialog.
 */
export function useSaveKey(save: () => void, enabled: boolean) {
  const latest = useRef({ save, enabled });
  latest.current = { save, enabled };
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      // Fields that keep a plain Enter to themselves (pickers, scanners) still let this through.
      if (!isSaveKey(event)) return;
      if (event.target instanceof Element && event.target.closest("dialog")) return;
      event.preventDefault();
      if (latest.current.enabled) latest.current.save();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
