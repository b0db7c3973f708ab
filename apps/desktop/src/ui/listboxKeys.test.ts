import type { KeyboardEvent } from "react";
import { describe, expect, it, vi } from "vitest";
import { onListboxKey } from "./listboxKeys";

function press(
  key: string,
  { count, highlight, upToBox }: { count: number; highlight: number | null; upToBox?: boolean },
) {
  let next = highlight;
  const keys = {
    count,
    setHighlight: vi.fn((update: number | null | ((h: number | null) => number | null)) => {
      next = typeof update === "function" ? update(next) : update;
    }),
    setOpened: vi.fn(),
    setText: vi.fn(),
    enter: vi.fn(),
    upToBox,
  };
  const event = { key, preventDefault: vi.fn() } as unknown as KeyboardEvent<HTMLInputElement>;
  onListboxKey(event, keys);
  return { next, keys, prevented: (event.preventDefault as ReturnType<typeof vi.fn>).mock.calls.length > 0 };
}

describe("the keys of a search box over a list of choices", () => {
  it.each<[string, string, { count: number; highlight: number | null; upToBox?: boolean }, number | null]>([
    ["down from the box takes the first choice", "ArrowDown", { count: 3, highlight: null }, 0],
    ["down stops at the last choice", "ArrowDown", { count: 3, highlight: 2 }, 2],
    ["down in an empty list highlights nothing", "ArrowDown", { count: 0, highlight: null }, null],
    ["up moves back one", "ArrowUp", { count: 3, highlight: 2 }, 1],
    ["up stays on the first choice", "ArrowUp", { count: 3, highlight: 0 }, 0],
    ["up from the box takes the first choice", "ArrowUp", { count: 3, highlight: null }, 0],
    [
      "up from the first choice returns to the box where asked",
      "ArrowUp",
      { count: 3, highlight: 0, upToBox: true },
      null,
    ],
    ["escape drops the highlight", "Escape", { count: 3, highlight: 1 }, null],
  ])("%s", (_, key, state, expected) => {
    const { next, prevented } = press(key, state);
    expect(next).toBe(expected);
    expect(prevented).toBe(true);
  });

  it("opens the list on down, and escape empties the box and closes it", () => {
    expect(press("ArrowDown", { count: 1, highlight: null }).keys.setOpened).toHaveBeenCalledWith(true);
    const escape = press("Escape", { count: 1, highlight: 0 }).keys;
    expect(escape.setText).toHaveBeenCalledWith("");
    expect(escape.setOpened).toHaveBeenCalledWith(false);
  });

  it("enter acts; other keys are left to the box", () => {
    expect(press("Enter", { count: 1, highlight: 0 }).keys.enter).toHaveBeenCalledOnce();
    const typed = press("a", { count: 1, highlight: 0 });
    expect(typed.prevented).toBe(false);
    expect(typed.keys.setHighlight).not.toHaveBeenCalled();
  });
});
