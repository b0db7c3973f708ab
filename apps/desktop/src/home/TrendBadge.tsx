import { formatMoney } from "../domain/money";
import { cx } from "../ui/FormKit";
import { homeTexts } from "./texts";

/** The badge's text and direction, or null when it shows nothing. */
export function trendOf(current: number, previous: number, comparison: string = homeTexts.comparison30) {
  if (previous === 0 || previous === current) return null;
  const up = current > previous;
  const percent = Math.round((Math.abs(current - previous) / Math.abs(previous)) * 100);
  if (previous > 0 && percent === 0) return null;
  const amount = previous > 0 ? `%${percent}` : formatMoney(Math.abs(current - previous));
  return { up, text: `${up ? "↑" : "↓"} ${amount} · ${comparison}` };
}

export function TrendBadge({
  current,
  previous,
  comparison,
  tone = "card",
}: {
  current: number;
  previous: number;
  comparison?: string;
  tone?: "hero" | "card";
}) {
  const trend = trendOf(current, previous, comparison);
  if (!trend) return null;
  return (
    <span
      className={cx("trend", `trend-${tone}`, trend.up ? "trend-up" : "trend-down")}
      data-trend={trend.up ? "up" : "down"}
    >
      {trend.text}
    </span>
  );
}
