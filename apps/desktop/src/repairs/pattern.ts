// The 3×3 pattern lock: dots 1 to 9 row by row on a 240-unit square.
export const PAD_UNITS = 240;
const CELL = PAD_UNITS / 3;
/** 0.38 of a cell: a point further from a dot's centre touches nothing. */
export const HIT_RADIUS = 30.4;

export function dotCentre(dot: number): { x: number; y: number } {
  return { x: ((dot - 1) % 3) * CELL + CELL / 2, y: Math.floor((dot - 1) / 3) * CELL + CELL / 2 };
}

/** The dot a point (in units) touches, or null. */
export function hitDot(x: number, y: number): number | null {
  if (x < 0 || y < 0 || x >= PAD_UNITS || y >= PAD_UNITS) return null;
  const dot = Math.floor(y / CELL) * 3 + Math.floor(x / CELL) + 1;
  const centre = dotCentre(dot);
  return Math.hypot(x - centre.x, y - centre.y) < HIT_RADIUS ? dot : null;
}

/**
 * The pattern after touching a dot: a dot already in it adds nothing; a dot two
 * apart from the last on a row, a column or a diagonal brings the one between first.
 */
export function addDot(pattern: readonly number[], dot: number): number[] {
  if (pattern.includes(dot)) return [...pattern];
  const next = [...pattern];
  const last = pattern.at(-1);
  if (last !== undefined) {
    const rowSum = Math.floor((last - 1) / 3) + Math.floor((dot - 1) / 3);
    const colSum = ((last - 1) % 3) + ((dot - 1) % 3);
    if (rowSum % 2 === 0 && colSum % 2 === 0) {
      const between = (last + dot) / 2;
      if (!next.includes(between)) next.push(between);
    }
  }
  next.push(dot);
  return next;
}

export const patternText = (pattern: readonly number[]) => pattern.join("-");

export function parsePattern(text: string): number[] {
  return text
    .split("-")
    .map(Number)
    .filter((dot) => Number.isInteger(dot) && dot >= 1 && dot <= 9);
}
