// A profit line in SVG with a hover read-out; a sparkline when the axis is off.
import { useRef, useState, type PointerEvent } from "react";
import { axisIndexes, clampTooltip, lineGeometry, pointIndex } from "./geometry";
import "./charts.css";

export interface LineChartProps {
  values: readonly number[];
  labels: readonly string[];
  format: (value: number) => string;
  height?: number;
  color?: string;
  dashLast?: boolean;
  lastLabel?: string;
  axis?: boolean;
  label: string;
  tone?: "hero";
}

export function LineChart({
  values,
  labels,
  format,
  height = 160,
  color = "var(--primary)",
  dashLast = false,
  lastLabel,
  axis = true,
  label,
  tone,
}: LineChartProps) {
  const plotRef = useRef<HTMLDivElement>(null);
  const [hover, setHover] = useState<number | null>(null);
  const { points, zeroY } = lineGeometry(values);
  if (points.length < 2) return null;
  const n = points.length;
  const labelOf = (i: number) => (i === n - 1 && lastLabel !== undefined ? lastLabel : (labels[i] ?? ""));
  const path = (list: typeof points) => list.map((p) => `${p.x},${p.y}`).join(" ");
  const solid = dashLast ? points.slice(0, n - 1) : points;
  const onMove = (event: PointerEvent<HTMLDivElement>) => {
    const box = plotRef.current?.getBoundingClientRect();
    if (!box) return;
    setHover(pointIndex(event.clientX - box.left, box.width, n));
  };
  const hovered = hover !== null && hover < n ? points[hover] : null;

  return (
    <div className={tone === "hero" ? "chart chart-hero" : "chart"}>
      <div
        ref={plotRef}
        className="chart-plot"
        style={{ height }}
        role="img"
        aria-label={label}
        onPointerMove={onMove}
        onPointerLeave={() => setHover(null)}
      >
        <svg viewBox="0 0 100 100" preserveAspectRatio="none" className="chart-svg" aria-hidden="true">
          {zeroY !== null && (
            <line
              className="chart-zero"
              x1={0}
              x2={100}
              y1={zeroY}
              y2={zeroY}
              vectorEffect="non-scaling-stroke"
              strokeDasharray="3 4"
            />
          )}
          <polyline
            points={path(solid)}
            fill="none"
            stroke={color}
            strokeWidth={2}
            strokeLinejoin="round"
            strokeLinecap="round"
            vectorEffect="non-scaling-stroke"
          />
          {dashLast && (
            <polyline
              className="chart-dashed"
              points={path(points.slice(n - 2))}
              fill="none"
              stroke={color}
              strokeWidth={2}
              strokeLinecap="round"
              strokeDasharray="4 4"
              vectorEffect="non-scaling-stroke"
            />
          )}
          {hovered && (
            <line
              className="chart-cross"
              x1={hovered.x}
              x2={hovered.x}
              y1={0}
              y2={100}
              vectorEffect="non-scaling-stroke"
            />
          )}
        </svg>
        {hovered && hover !== null && (
          <>
            <span className="chart-dot" style={{ left: `${hovered.x}%`, top: `${hovered.y}%`, background: color }} />
            <div className="chart-tip" style={{ left: `${clampTooltip(hovered.x)}%` }}>
              <div className="chart-tip-title">{labelOf(hover)}</div>
              <div className="chart-tip-value">{format(values[hover])}</div>
            </div>
          </>
        )}
      </div>
      {axis && (
        <div className="chart-axis" aria-hidden="true">
          {axisIndexes(n).map((i, place) => (
            <span key={place}>{labelOf(i)}</span>
          ))}
        </div>
      )}
    </div>
  );
}
