// Per-computer choices of the frame: interface zoom and sidebar width. Reading
// never fails; a value that does not fit gives the default.
import { useCallback, useState } from "react";
import { readLocal, writeLocal } from "../data/storage";

export const ZOOM_KEY = "tamrel.zoom";
export const SIDEBAR_WIDTH_KEY = "tamrel.sidebarWidth";

export const ZOOM_STEPS = [0.9, 1, 1.1, 1.2, 1.35, 1.5] as const;
export const SIDEBAR_WIDTH = { min: 200, max: 400, initial: 248 } as const;

/** Wide screens start one step larger. */
export function defaultZoom(screenWidth: number = globalThis.screen?.width ?? 0): number {
  return screenWidth >= 1800 ? 1.1 : 1;
}

export function parseZoom(stored: string | null, screenWidth?: number): number {
  const value = stored === null || stored.trim() === "" ? NaN : Number(stored);
  return ZOOM_STEPS.find((step) => step === value) ?? defaultZoom(screenWidth);
}

/** Next larger (+1) or smaller (−1) step; the ends stay. */
export function stepZoom(current: number, direction: 1 | -1): number {
  const index = ZOOM_STEPS.findIndex((step) => step === current);
  const from = index === -1 ? ZOOM_STEPS.indexOf(1) : index;
  const next = Math.min(ZOOM_STEPS.length - 1, Math.max(0, from + direction));
  return ZOOM_STEPS[next];
}

export function zoomLabel(step: number): string {
  return "%" + Math.round(step * 100);
}

export function clampWidth(width: number): number {
  if (!Number.isFinite(width) || width === 0) return SIDEBAR_WIDTH.initial;
  return Math.min(SIDEBAR_WIDTH.max, Math.max(SIDEBAR_WIDTH.min, Math.round(width)));
}

export function parseWidth(stored: string | null): number {
  return clampWidth(stored === null ? NaN : Number(stored));
}

export function useZoomSetting(): [number, (step: number) => void] {
  const [zoom, setZoom] = useState(() => parseZoom(readLocal(ZOOM_KEY)));
  const store = useCallback((step: number) => {
    setZoom(step);
    writeLocal(ZOOM_KEY, String(step));
  }, []);
  return [zoom, store];
}

export function useWidthSetting(): [number, (width: number) => void] {
  const [width, setWidth] = useState(() => parseWidth(readLocal(SIDEBAR_WIDTH_KEY)));
  const store = useCallback((next: number) => {
    const clamped = clampWidth(next);
    setWidth(clamped);
    writeLocal(SIDEBAR_WIDTH_KEY, String(clamped));
  }, []);
  return [width, store];
}
