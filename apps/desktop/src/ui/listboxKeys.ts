// The keys of a search box that drives a list of choices under it: the arrows move
// the highlight, Escape empties the box and closes the list, Enter acts. Every
// picker of the page (basket, product, customer, model) goes through this one handler.
import { useEffect, type Dispatch, type KeyboardEvent, type SetStateAction } from "react";

export interface ListboxKeys {
  /** How many choices the list holds. */
  count: number;
  setHighlight: Dispatch<SetStateAction<number | null>>;
  setOpened: (opened: boolean) => void;
  setText: (text: string) => void;
  enter: () => void;
  /** Up from the first choice returns to the box rather than staying on it. */
  upToBox?: boolean;
}

export function onListboxKey(event: KeyboardEvent<HTMLInputElement>, keys: ListboxKeys) {
  const { count, setHighlight } = keys;
  // Ctrl+Enter or Cmd+Enter belongs to the form's save, not to the list.
  if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) return;
  if (event.key === "ArrowDown") {
    event.preventDefault();
    keys.setOpened(true);
    setHighlight((h) => (count === 0 ? null : h === null ? 0 : Math.min(h + 1, count - 1)));
  } else if (event.key === "ArrowUp") {
    event.preventDefault();
    setHighlight((h) => (h === null || h === 0 ? (keys.upToBox ? null : 0) : h - 1));
  } else if (event.key === "Escape") {
    event.preventDefault();
    keys.setText("");
    setHighlight(null);
    keys.setOpened(false);
  } else if (event.key === "Enter") {
    event.preventDefault();
    keys.enter();
  }
}

/** The id of a list's option, for the search box's `aria-activedescendant`. */
export const listboxOptionId = (listId: string, index: number) => `${listId}-${index}`;

/** Keeps the highlighted option in view when the arrows move it past the list's scrolled edge. */
export function useHighlightInView(listId: string, highlight: number | null) {
  useEffect(() => {
    if (highlight === null) return;
    document.getElementById(listboxOptionId(listId, highlight))?.scrollIntoView?.({ block: "nearest" });
  }, [listId, highlight]);
}
