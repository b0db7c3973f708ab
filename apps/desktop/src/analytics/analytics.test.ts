import { afterEach, describe, expect, it } from "vitest";
import { trendOf } from "../home";
import { periodLabel } from "./analyticsData";
import { busiestCell, shownHours } from "./heatGrid";

afterEach(() => {
  delete process.env.TZ;
});

describe("TrendBadge", () => {
  it.each([
    [1000, 0, null],
    [1000, 1000, null],
    [1004, 1000, null],
    [1120, 1000, "↑ %12 · önceki 30 güne göre"],
    [500, 1000, "↓ %50 · önceki 30 güne göre"],
    [500, -1000, "↑ ₺15 · önceki 30 güne göre"],
    [-3000, -1000, "↓ ₺20 · önceki 30 güne göre"],
  ])("current %d against previous %d reads %j", (current, previous, text) => {
    expect(trendOf(current, previous)?.text ?? null).toBe(text);
  });

  it("takes the range's comparison text", () => {
    expect(trendOf(200, 100, "önceki yıla göre")).toEqual({ up: true, text: "↑ %100 · önceki yıla göre" });
  });
});

describe("periodLabel", () => {
  it.each(["America/New_York", "Pacific/Auckland"])(
    "names periods by their day whatever the computer's zone (%s)",
    (zone) => {
      process.env.TZ = zone;
      expect(periodLabel("12m", "2025-03-01")).toBe("Mar 25");
      expect(periodLabel("12w", "2025-03-03")).toBe("3 Mar haftası");
      expect(periodLabel("30d", "2025-01-01")).toBe("1 Oca");
      expect(periodLabel("7d", "2024-12-31")).toBe("31 Ara");
    },
  );
});

describe("heat grid", () => {
  const empty = () => Array.from({ length: 7 }, () => Array<number>(24).fill(0));

  it("shows one hour either side of the activity, kept within the day", () => {
    const tuesdayTen = empty();
    tuesdayTen[1][10] = 4;
    expect(shownHours(tuesdayTen)).toEqual([9, 10, 11]);
    expect(busiestCell(tuesdayTen)).toEqual({ day: 1, hour: 10, count: 4 });
    const edges = empty();
    edges[0][0] = 1;
    edges[6][23] = 1;
    expect(shownHours(edges)).toEqual(Array.from({ length: 24 }, (_, h) => h));
    expect(shownHours(empty())).toEqual([]);
    expect(busiestCell(empty())).toBeNull();
  });

  it("keeps the first of tied busiest cells: the earlier day, then the earlier hour", () => {
    const grid = empty();
    grid[4][9] = 7;
    grid[2][15] = 7;
    grid[2][11] = 7;
    expect(busiestCell(grid)).toEqual({ day: 2, hour: 11, count: 7 });
  });
});
