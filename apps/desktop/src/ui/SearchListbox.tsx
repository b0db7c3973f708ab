// A search box with the list of its matches under it (the customer and model
// pickers): typing reopens the list, the arrows move the highlight, Enter or a
// click picks, Escape empties the box and closes the list. The host lays out the
// box, the list and what goes around them.
import { useId, useState, type ChangeEvent, type KeyboardEvent, type ReactNode } from "react";
import { listboxOptionId, onListboxKey, useHighlightInView } from "./listboxKeys";

export interface SearchListbox<T> {
  items: readonly T[];
  /** The list is open and has something to show. */
  shown: boolean;
  listId: string;
  highlight: number | null;
  setHighlight: (index: number | null) => void;
  pick: (item: T) => void;
  /** What the search box takes beside its value: the list it drives, the highlighted option and the keys. */
  inputProps: {
    "aria-controls": string | undefined;
    "aria-activedescendant": string | undefined;
    onChange: (event: ChangeEvent<HTMLInputElement>) => void;
    onClick: () => void;
    onKeyDown: (event: KeyboardEvent<HTMLInputElement>) => void;
  };
}

export function useSearchListbox<T>(
  items: readonly T[],
  onText: (text: string) => void,
  pick: (item: T) => void,
): SearchListbox<T> {
  const [closed, setClosed] = useState(false);
  const [highlight, setHighlight] = useState<number | null>(null);
  const listId = useId();
  const shown = !closed && items.length > 0;
  useHighlightInView(listId, highlight);

  // The box sits in its host's form: Enter picks the highlighted option and never sends the host.
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) =>
    onListboxKey(event, {
      count: items.length,
      setHighlight,
      setOpened: (opened) => setClosed(!opened),
      setText: onText,
      enter: () => {
        if (shown && highlight !== null && items[highlight]) pick(items[highlight]);
      },
    });

  return {
    items,
    shown,
    listId,
    highlight,
    setHighlight,
    pick,
    inputProps: {
      "aria-controls": shown ? listId : undefined,
      "aria-activedescendant": shown && highlight !== null ? listboxOptionId(listId, highlight) : undefined,
      onChange: (event) => {
        onText(event.target.value);
        setHighlight(null);
        setClosed(false);
      },
      onClick: () => setClosed(false),
      onKeyDown,
    },
  };
}

export interface SearchOptionsProps<T> {
  box: SearchListbox<T>;
  label: string;
  className: string;
  optionClassName: string;
  busy?: boolean;
  keyOf: (item: T) => string;
  children: (item: T) => ReactNode;
}

/** The open list of a search box's matches, one button an option; nothing while closed. */
export function SearchOptions<T>({
  box,
  label,
  className,
  optionClassName,
  busy,
  keyOf,
  children,
}: SearchOptionsProps<T>) {
  if (!box.shown) return null;
  return (
    <div id={box.listId} role="listbox" aria-label={label} className={className} aria-busy={busy}>
      {box.items.map((item, index) => (
        <button
          key={keyOf(item)}
          id={listboxOptionId(box.listId, index)}
          type="button"
          role="option"
          aria-selected={box.highlight === index}
          tabIndex={-1}
          className={optionClassName}
          onMouseEnter={() => box.setHighlight(index)}
          onClick={() => box.pick(item)}
        >
          {children(item)}
        </button>
      ))}
    </div>
  );
}
