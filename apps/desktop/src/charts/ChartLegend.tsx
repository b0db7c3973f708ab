// The series of a chart: colour dot, label and, when given, the series' value.
import type { ReactNode } from "react";
import "./charts.css";

export interface ChartSeries {
  key: string;
  label: string;
  color: string;
}

export function ChartLegend({
  series,
  values,
}: {
  series: readonly ChartSeries[];
  values?: Record<string, ReactNode>;
}) {
  return (
    <div className="chart-legend">
      {series.map((s) => (
        <span key={s.key} className="chart-legend-item">
          <span className="chart-legend-dot" style={{ background: s.color }} />
          {s.label}
          {values && <strong>{values[s.key]}</strong>}
        </span>
      ))}
    </div>
  );
}
