// Stacked bars with hover selection; the caller holds the selected bar.
import type { PointerEvent } from "react";
import type { ChartSeries } from "./ChartLegend";
import { barGeometry, clampTooltip, finite, labelShown } from "./geometry";
import "./charts.css";

export interface BarChartProps<B extends object> {
  bars: readonly B[];
  series: readonly ChartSeries[];
  labels: readonly string[];
  height?: number;
  selected?: number | null;
  onSelect?: (index: number | null) => void;
  title: (index: number) => string;
  format: (value: number) => string;
}

export function BarChart<B extends object>({
  bars,
  series,
  labels,
  height = 170,
  selected = null,
  onSelect,
  title,
  format,
}: BarChartProps<B>) {
  const keys = series.map((s) => s.key);
  const records = bars as readonly Record<string, unknown>[];
  const geometry = barGeometry(records, keys);
  const count = bars.length;
  const chosen = selected !== null && selected >= 0 && selected < count ? selected : null;
  const onMove = (event: PointerEvent<HTMLDivElement>) => {
    const slot = (event.target as HTMLElement).closest<HTMLElement>("[data-slot]");
    if (slot) onSelect?.(Number(slot.dataset.slot));
  };

  return (
    <div className="chart">
      <div
        className="chart-plot chart-bars"
        style={{ height }}
        onPointerMove={onMove}
        onPointerLeave={() => onSelect?.(null)}
      >
        {geometry.map((bar, i) => (
          <div
            key={i}
            className="chart-slot"
            data-slot={i}
            style={{ opacity: chosen === null || chosen === i ? 1 : 0.35 }}
          >
            <div className={bar.empty ? "chart-bar chart-bar-empty" : "chart-bar"} style={{ height: `${bar.height}%` }}>
              {[...bar.segments].reverse().map((segment) => (
                <div
                  key={segment.key}
                  className="chart-segment"
                  style={{ height: `${segment.share}%`, background: series.find((s) => s.key === segment.key)?.color }}
                />
              ))}
            </div>
          </div>
        ))}
        {chosen !== null && (
          <div
            className="chart-tip"
            role="tooltip"
            style={{ left: `${clampTooltip(((chosen + 0.5) / count) * 100)}%` }}
          >
            <div className="chart-tip-title">{title(chosen)}</div>
            {series.map((s) => (
              <div key={s.key} className="chart-tip-row">
                <span className="chart-legend-dot" style={{ background: s.color }} />
                <span>{s.label}</span>
                <strong>{format(finite(records[chosen][s.key]))}</strong>
              </div>
            ))}
          </div>
        )}
      </div>
      <div className="chart-bar-labels" aria-hidden="true">
        {geometry.map((_, i) => (
          <span key={i}>{labelShown(i, count) ? (labels[i] ?? "") : ""}</span>
        ))}
      </div>
    </div>
  );
}
