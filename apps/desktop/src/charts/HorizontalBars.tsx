// Ranked or bucketed values as labelled tracks.
import type { ReactNode } from "react";
import { barFills } from "./geometry";
import "./charts.css";

export interface HorizontalBarRow {
  key: string;
  label: ReactNode;
  caption: ReactNode;
  value: number;
  color: string;
  onClick?: () => void;
}

export function HorizontalBars({ rows }: { rows: readonly HorizontalBarRow[] }) {
  const fills = barFills(rows.map((row) => row.value));
  return (
    <div className="hbars">
      {rows.map((row, i) => {
        const inner = (
          <>
            <span className="hbar-head">
              <span className="hbar-label">{row.label}</span>
              <span className="hbar-caption">{row.caption}</span>
            </span>
            <span className="hbar-track">
              <span className="hbar-fill" style={{ width: `${fills[i]}%`, background: row.color }} />
            </span>
          </>
        );
        return row.onClick ? (
          <button key={row.key} type="button" className="hbar hbar-button" onClick={row.onClick}>
            {inner}
          </button>
        ) : (
          <div key={row.key} className="hbar">
            {inner}
          </div>
        );
      })}
    </div>
  );
}
