// Applies the interface zoom to the shell's webview and listens for the zoom keys.
import { useEffect } from "react";
import { invokeCommand, isShell } from "../data/bridge";
import { defaultZoom, stepZoom } from "./frameSettings";

export const WEBVIEW_LABEL = "main";

export function applyZoom(step: number): void {
  if (!isShell()) return;
  invokeCommand("plugin:webview|set_webview_zoom", { label: WEBVIEW_LABEL, value: step }).catch(() => {
    // The choice still holds for this run.
  });
}

/** The step a zoom key asks for, or null when the key is no zoom key. */
export function zoomKey(event: Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey">, current: number): number | null {
  if (!event.metaKey && !event.ctrlKey) return null;
  if (event.key === "=" || event.key === "+") return stepZoom(current, 1);
  if (event.key === "-") return stepZoom(current, -1);
  if (event.key === "0") return defaultZoom();
  return null;
}

export function useZoom(zoom: number, setZoom: (step: number) => void): void {
  useEffect(() => applyZoom(zoom), [zoom]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const next = zoomKey(event, zoom);
      if (next === null) return;
      event.preventDefault();
      setZoom(next);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [zoom, setZoom]);
}
