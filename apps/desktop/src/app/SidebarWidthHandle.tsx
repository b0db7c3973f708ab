// The strip on the sidebar's right edge: drag, double-click or arrow keys resize it.
import { useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { SIDEBAR_WIDTH } from "./frameSettings";
import { appTexts } from "./texts";

export function SidebarWidthHandle({ width, setWidth }: { width: number; setWidth: (width: number) => void }) {
  const offset = useRef<number | null>(null);
  const [dragging, setDragging] = useState(false);

  const start = (event: PointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    offset.current = event.clientX - width;
    setDragging(true);
  };
  const move = (event: PointerEvent<HTMLDivElement>) => {
    if (offset.current === null) return;
    setWidth(event.clientX - offset.current);
  };
  const end = () => {
    offset.current = null;
    setDragging(false);
  };
  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.shiftKey ? 40 : 12;
    if (event.key === "ArrowLeft") setWidth(width - step);
    else if (event.key === "ArrowRight") setWidth(width + step);
    else if (event.key === "Home") setWidth(SIDEBAR_WIDTH.initial);
    else return;
    event.preventDefault();
  };

  return (
    <div
      className={dragging ? "frame-resize frame-resize-dragging" : "frame-resize"}
      role="separator"
      aria-orientation="vertical"
      aria-label={appTexts.theme.resizeSidebar}
      title={appTexts.theme.resizeSidebar}
      aria-valuemin={SIDEBAR_WIDTH.min}
      aria-valuemax={SIDEBAR_WIDTH.max}
      aria-valuenow={width}
      tabIndex={0}
      onPointerDown={start}
      onPointerMove={move}
      onPointerUp={end}
      onPointerCancel={end}
      onDoubleClick={() => setWidth(SIDEBAR_WIDTH.initial)}
      onKeyDown={onKey}
    />
  );
}
