// Pieces of list rows and detail panes.
import type { ReactNode } from "react";
import { cx } from "./FormKit";

export type BadgeTone = "gray" | "blue" | "orange" | "green" | "red";

export function Badge({ label, tone = "gray", dot }: { label: ReactNode; tone?: BadgeTone; dot?: boolean }) {
  return (
    <span className={cx("ui-badge", `ui-tone-${tone}`)}>
      {dot && <span className="ui-badge-dot" aria-hidden="true" />}
      {label}
    </span>
  );
}

export type AlertTone = "danger" | "payable";

export interface FactChipProps {
  icon: ReactNode;
  label?: ReactNode;
  title: string;
  tone?: AlertTone;
}

export function FactChip({ icon, label, title, tone }: FactChipProps) {
  const hasLabel = label !== undefined && label !== null && label !== "";
  const tooltip = hasLabel && typeof label !== "object" ? `${title}: ${label}` : title;
  return (
    <span className={cx("ui-fact", tone && `ui-text-${tone}`)} title={tooltip}>
      {icon}
      {hasLabel && <span>{label}</span>}
    </span>
  );
}

export function Card({ title, children, className }: { title?: ReactNode; children?: ReactNode; className?: string }) {
  return (
    <section className={cx("ui-card", className)}>
      {title && <h3 className="ui-card-title">{title}</h3>}
      {children}
    </section>
  );
}

export interface KeyValueProps {
  k: ReactNode;
  value: ReactNode;
  strong?: boolean;
  tone?: AlertTone;
}

export function KeyValue({ k, value, strong, tone }: KeyValueProps) {
  return (
    <div className={cx("ui-kv", strong && "ui-kv-strong", tone && `ui-text-${tone}`)}>
      <span className="ui-kv-key">{k}</span>
      <span className="ui-kv-value">{value}</span>
    </div>
  );
}

export function InfoBlock({ k, children }: { k: ReactNode; children?: ReactNode }) {
  return (
    <div className="ui-info">
      <div className="ui-info-key">{k}</div>
      <div className="ui-info-value">{children}</div>
    </div>
  );
}
