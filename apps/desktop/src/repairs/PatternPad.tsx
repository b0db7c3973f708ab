// The 3×3 pattern lock: drawn with the pointer (live), or shown read-only.
import { useRef, useState, type PointerEvent } from "react";
import { cx } from "../ui/FormKit";
import { addDot, dotCentre, hitDot, PAD_UNITS, parsePattern, patternText } from "./pattern";
import { lockTexts } from "./texts";

export interface PatternPadProps {
  value: string;
  /** Without it the pad only shows the pattern. */
  onChange?: (value: string) => void;
  size?: number;
}

const DOTS = [1, 2, 3, 4, 5, 6, 7, 8, 9];

export function PatternPad({ value, onChange, size = 240 }: PatternPadProps) {
  const live = Boolean(onChange);
  const pattern = parsePattern(value);
  const [pointer, setPointer] = useState<{ x: number; y: number } | null>(null);
  // The stroke's own copy: pointer events arrive faster than the value comes back.
  const stroke = useRef<number[] | null>(null);

  const unitsOf = (event: PointerEvent<SVGSVGElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    const scale = box.width / PAD_UNITS;
    return { x: (event.clientX - box.left) / scale, y: (event.clientY - box.top) / scale };
  };

  const touch = (point: { x: number; y: number }) => {
    const current = stroke.current;
    if (!current) return;
    const dot = hitDot(point.x, point.y);
    if (dot === null || current.includes(dot)) return;
    const next = addDot(current, dot);
    stroke.current = next;
    onChange?.(patternText(next));
  };

  const onPointerDown = (event: PointerEvent<SVGSVGElement>) => {
    if (!live || event.button !== 0) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    // Every stroke starts a new pattern.
    stroke.current = [];
    onChange?.("");
    const point = unitsOf(event);
    setPointer(point);
    touch(point);
  };

  const onPointerMove = (event: PointerEvent<SVGSVGElement>) => {
    if (!stroke.current) return;
    const point = unitsOf(event);
    setPointer(point);
    touch(point);
  };

  const endStroke = () => {
    stroke.current = null;
    setPointer(null);
  };

  const points = pattern.map(dotCentre);
  const last = points.at(-1);
  const label = pattern.length > 0 ? `${lockTexts.pattern}: ${patternText(pattern)}` : lockTexts.pattern;

  return (
    <svg
      role="img"
      aria-label={label}
      className={cx("rp-pad", live && "rp-pad-live")}
      width={size}
      height={size}
      viewBox={`0 0 ${PAD_UNITS} ${PAD_UNITS}`}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={endStroke}
      onPointerCancel={endStroke}
      onLostPointerCapture={endStroke}
    >
      {points.length >= 2 && <polyline className="rp-pad-line" points={points.map((p) => `${p.x},${p.y}`).join(" ")} />}
      {pointer && last && stroke.current && (
        <line className="rp-pad-line" x1={last.x} y1={last.y} x2={pointer.x} y2={pointer.y} />
      )}
      {DOTS.map((dot) => {
        const { x, y } = dotCentre(dot);
        const on = pattern.includes(dot);
        return (
          <g key={dot}>
            {on && <circle className="rp-pad-halo" cx={x} cy={y} r={22} />}
            <circle className={on ? "rp-pad-dot-on" : "rp-pad-dot"} cx={x} cy={y} r={on ? 10 : 8} />
            {pattern[0] === dot && <circle className="rp-pad-first" cx={x} cy={y} r={4} />}
          </g>
        );
      })}
    </svg>
  );
}
