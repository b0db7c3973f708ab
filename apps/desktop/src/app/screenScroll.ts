// Where the window stands when the screen changes: a new screen (from the sidebar,
// a button or after a save) starts at the top; Back and Forward return to where that
// page was left. Opening a record beside its list is the same screen and keeps its place.
import { useEffect, useLayoutEffect, useRef } from "react";
import { NavigationType, useLocation, useNavigationType } from "react-router-dom";

const RECORD_ID = /^(?:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}|\d+)$/i;

/**
 * The screen a path shows: its record ids stand as ":id", and a record id at the end
 * (a record opened beside its list) belongs to the list's screen.
 */
export function screenOf(pathname: string): string {
  const parts = pathname
    .split("/")
    .filter(Boolean)
    .map((part) => (RECORD_ID.test(part) ? ":id" : part));
  if (parts.at(-1) === ":id") parts.pop();
  return `/${parts.join("/")}`;
}

/** What the window does on arriving at a page: go to a kept offset, go to the top, or stay. */
export function arrivalScroll(
  type: NavigationType,
  fromScreen: string,
  toScreen: string,
  kept: number | undefined,
): number | null {
  if (type === NavigationType.Pop) return kept ?? null;
  return fromScreen === toScreen ? null : 0;
}

/** Offsets of the pages visited in this run, by history entry. */
const keptOffsets = new Map<string, number>();

const SETTLE_MS = 1000;
const LATE_ROWS_MS = 10_000;

const USER_SCROLLS = ["wheel", "keydown", "pointerdown", "touchstart"] as const;

/**
 * Holds the window at y for a second while the new screen settles: a list may paint a
 * frame late, and a page that shrank for a frame can keep its old offset behind a
 * clamped reading. A page still too short to reach y (its rows not yet painted on a
 * busy machine) is waited for longer. The user's own wheel, key or touch ends the
 * hold at once.
 */
function holdScroll(y: number) {
  const started = performance.now();
  let held = true;
  const release = () => {
    held = false;
    for (const type of USER_SCROLLS) window.removeEventListener(type, release, true);
  };
  for (const type of USER_SCROLLS) window.addEventListener(type, release, { capture: true, passive: true });
  const attempt = () => {
    if (!held) return;
    if (Math.abs(window.scrollY - y) > 1) window.scrollTo(0, y);
    const elapsed = performance.now() - started;
    const reached = Math.abs(window.scrollY - y) <= 1;
    if (elapsed < SETTLE_MS || (!reached && elapsed < LATE_ROWS_MS)) requestAnimationFrame(attempt);
    else release();
  };
  window.scrollTo(0, y);
  attempt();
}

export function useScreenScroll() {
  const location = useLocation();
  const type = useNavigationType();
  const current = useRef<{ key: string; screen: string } | null>(null);

  useEffect(() => {
    window.history.scrollRestoration = "manual";
    const keep = () => {
      if (current.current) keptOffsets.set(current.current.key, window.scrollY);
    };
    window.addEventListener("scroll", keep, { passive: true });
    return () => window.removeEventListener("scroll", keep);
  }, []);

  // Before paint, so a new screen never shows a frame at the old offset.
  useLayoutEffect(() => {
    const previous = current.current;
    const screen = screenOf(location.pathname);
    current.current = { key: location.key, screen };
    if (!previous || previous.key === location.key) return;
    const y = arrivalScroll(type, previous.screen, screen, keptOffsets.get(location.key));
    if (y !== null) holdScroll(y);
  }, [location.key, location.pathname, type]);
}
