// The heat grid's arithmetic: the hours worth showing and the busiest cell.

/** Hours from one before the first active hour to one after the last; none when all are empty. */
export function shownHours(grid: readonly (readonly number[])[]): number[] {
  let first = 24;
  let last = -1;
  for (const row of grid) {
    row.forEach((count, hour) => {
      if (count > 0) {
        first = Math.min(first, hour);
        last = Math.max(last, hour);
      }
    });
  }
  if (last < 0) return [];
  const hours: number[] = [];
  for (let h = Math.max(0, first - 1); h <= Math.min(23, last + 1); h += 1) hours.push(h);
  return hours;
}

/** The first cell with the largest count, Monday first and hours upwards; null when all are 0. */
export function busiestCell(grid: readonly (readonly number[])[]): { day: number; hour: number; count: number } | null {
  let best: { day: number; hour: number; count: number } | null = null;
  grid.forEach((row, day) =>
    row.forEach((count, hour) => {
      if (count > 0 && (!best || count > best.count)) best = { day, hour, count };
    }),
  );
  return best;
}

export function maxCount(grid: readonly (readonly number[])[]): number {
  return Math.max(0, ...grid.flat().filter((n) => Number.isFinite(n)));
}

export const twoDigits = (hour: number) => String(hour).padStart(2, "0");
