// Back and forward through the router's own history, with the platform's keys and
// the mouse's side buttons.
import { useEffect, useRef } from "react";
import { NavigationType, useLocation, useNavigate, useNavigationType } from "react-router-dom";
import { ChevronLeftIcon, ChevronRightIcon } from "../ui/icons";
import { appTexts } from "./texts";

export const isMac = () => (globalThis.navigator?.userAgent ?? "").includes("Mac");

function currentIndex(): number {
  const idx = (window.history.state as { idx?: unknown } | null)?.idx;
  return typeof idx === "number" ? idx : 0;
}

/** Which way a key press goes, or null when it is not a history key on this platform. */
export function historyKey(
  event: Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "altKey">,
  mac: boolean,
): -1 | 1 | null {
  if (mac) {
    if (!event.metaKey || event.altKey || event.ctrlKey) return null;
    return event.key === "[" ? -1 : event.key === "]" ? 1 : null;
  }
  if (!event.altKey || event.ctrlKey || event.metaKey) return null;
  return event.key === "ArrowLeft" ? -1 : event.key === "ArrowRight" ? 1 : null;
}

export function HistoryButtons() {
  const navigate = useNavigate();
  const location = useLocation();
  const navigationType = useNavigationType();
  const index = currentIndex();
  const furthest = useRef(index);
  const seenKey = useRef<string | null>(null);

  if (seenKey.current !== location.key) {
    seenKey.current = location.key;
    // A new page cuts off the forward history.
    furthest.current = navigationType === NavigationType.Push ? index : Math.max(furthest.current, index);
  }

  useEffect(() => {
    const mac = isMac();
    const onKey = (event: KeyboardEvent) => {
      const direction = historyKey(event, mac);
      if (direction === null) return;
      event.preventDefault();
      navigate(direction);
    };
    const onMouseDown = (event: MouseEvent) => {
      if (event.button === 3 || event.button === 4) event.preventDefault();
    };
    const onMouseUp = (event: MouseEvent) => {
      if (event.button !== 3 && event.button !== 4) return;
      event.preventDefault();
      navigate(event.button === 3 ? -1 : 1);
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("mousedown", onMouseDown);
    window.addEventListener("mouseup", onMouseUp);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("mousedown", onMouseDown);
      window.removeEventListener("mouseup", onMouseUp);
    };
  }, [navigate]);

  const mac = isMac();
  const backTip = `${appTexts.history.back} (${mac ? "⌘[" : "Alt+←"})`;
  const forwardTip = `${appTexts.history.forward} (${mac ? "⌘]" : "Alt+→"})`;
  return (
    <div className="frame-history">
      <button
        type="button"
        className="frame-icon-button"
        aria-label={appTexts.history.back}
        title={backTip}
        disabled={index <= 0}
        onClick={() => navigate(-1)}
      >
        <ChevronLeftIcon />
      </button>
      <button
        type="button"
        className="frame-icon-button"
        aria-label={appTexts.history.forward}
        title={forwardTip}
        disabled={index >= furthest.current}
        onClick={() => navigate(1)}
      >
        <ChevronRightIcon />
      </button>
    </div>
  );
}
