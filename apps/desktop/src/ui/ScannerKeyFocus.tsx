// A barcode or QR scanner types like a keyboard wherever the focus is. While
// a list is shown, its keystrokes are steered into the list's search box.
import { useEffect, type RefObject } from "react";

const CONTROL =
  "button, a[href], summary, [role='button'], [role='tab'], [role='checkbox'], [role='radio'], [role='switch'], [role='option'], [role='menuitem']";
const TYPING_TARGET = "input, textarea, select, [contenteditable=''], [contenteditable='true'], dialog[open]";

/** Whether a key pressed with this event should move the focus into the search box. */
export function isScannerKey(event: KeyboardEvent): boolean {
  if (event.metaKey || event.ctrlKey || event.altKey) return false;
  if ([...event.key].length !== 1) return false;
  const target = event.target;
  // Space presses a focused button, tab, checkbox or link; it is theirs, not the search box's.
  if (event.key === " " && target instanceof Element && target.closest(CONTROL)) return false;
  if (target instanceof Element && target.closest(TYPING_TARGET)) return false;
  if (target instanceof HTMLElement && target.isContentEditable) return false;
  return !document.querySelector("dialog[open]");
}

export interface ScannerKeyFocusProps {
  search: RefObject<HTMLInputElement | null>;
  disabled?: boolean;
}

export function ScannerKeyFocus({ search, disabled = false }: ScannerKeyFocusProps) {
  useEffect(() => {
    if (disabled) return;
    const onKeyDown = (event: KeyboardEvent) => {
      // Moving the focus before the key's default action lets the character land in the box.
      if (isScannerKey(event)) search.current?.focus();
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [search, disabled]);
  return null;
}
