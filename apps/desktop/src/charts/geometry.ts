// The charts' arithmetic, kept apart from drawing so every number that reaches an
// SVG attribute or a style can be checked: no input may yield NaN or Infinity.

/** A finite number, else 0: a malformed value must not break the drawing. */
export function finite(value: unknown): number {
  const n = typeof value === "number" ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

/** A tooltip centred on this horizontal position (percent) stays inside the chart. */
export function clampTooltip(percent: number): number {
  return Math.min(90, Math.max(10, finite(percent)));
}

export interface LineGeometry {
  points: { x: number; y: number }[];
  /** Vertical position of the zero line, or null when no value is below zero. */
  zeroY: number | null;
}

/** Points of a line in a 0–100 box; the vertical range always holds zero. */
export function lineGeometry(rawValues: readonly number[]): LineGeometry {
  const values = rawValues.map(finite);
  const n = values.length;
  if (n < 2) return { points: [], zeroY: null };
  const lo = Math.min(0, ...values);
  const span = Math.max(0, ...values) - lo || 1;
  const y = (v: number) => 4 + (1 - (v - lo) / span) * 92;
  return {
    points: values.map((v, i) => ({ x: (i / (n - 1)) * 100, y: y(v) })),
    zeroY: lo < 0 ? y(0) : null,
  };
}

/** The point under the pointer, from its offset inside a plot of the given width. */
export function pointIndex(offsetX: number, width: number, count: number): number {
  if (count < 1 || !(width > 0)) return 0;
  const index = Math.round((finite(offsetX) / width) * (count - 1));
  return Math.min(count - 1, Math.max(0, index));
}

/** The three axis labels' indexes: first, middle and last. */
export function axisIndexes(count: number): number[] {
  if (count < 2) return [];
  return [0, Math.floor((count - 1) / 2), count - 1];
}

/** Sum of a bar's positive series values. */
export function barTotal(bar: Record<string, unknown>, keys: readonly string[]): number {
  return keys.reduce((sum, key) => {
    const value = finite(bar[key]);
    return value > 0 ? sum + value : sum;
  }, 0);
}

export interface BarSegment {
  key: string;
  /** Share of the bar's height, percent. */
  share: number;
}

export interface BarGeometry {
  /** Height in percent of the plot. */
  height: number;
  /** Whether the bar has nothing to stack (drawn as a sliver in the track colour). */
  empty: boolean;
  segments: BarSegment[];
}

export const BAR_SLIVER = 1.5;

/** Heights and stacked segments of each bar, tallest bar 100 %. */
export function barGeometry(bars: readonly Record<string, unknown>[], keys: readonly string[]): BarGeometry[] {
  const totals = bars.map((bar) => barTotal(bar, keys));
  const top = Math.max(1, ...totals);
  return bars.map((bar, i) => {
    const total = totals[i];
    const segments =
      total > 0
        ? keys.flatMap((key) => {
            const value = finite(bar[key]);
            return value > 0 ? [{ key, share: (value / total) * 100 }] : [];
          })
        : [];
    return { height: Math.max(BAR_SLIVER, (total / top) * 100), empty: total <= 0, segments };
  });
}

/** Whether bar i carries its label: the last, then every `every` counting back. */
export function labelShown(index: number, count: number): boolean {
  if (count < 1) return false;
  const every = Math.ceil(count / 6);
  return (count - 1 - index) % every === 0;
}

/** Fill of a horizontal bar, percent of the widest. */
export function barFills(values: readonly number[]): number[] {
  const clean = values.map(finite);
  const top = Math.max(1, ...clean);
  return clean.map((v) => Math.min(100, Math.max(0, (v / top) * 100)));
}
