import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { BarChart } from "./BarChart";
import { barGeometry, clampTooltip, labelShown, lineGeometry, pointIndex } from "./geometry";
import { HorizontalBars } from "./HorizontalBars";
import { LineChart } from "./LineChart";

afterEach(cleanup);

const series = [
  { key: "device", label: "Cihaz", color: "red" },
  { key: "product", label: "Aksesuar", color: "green" },
  { key: "repair", label: "Servis", color: "blue" },
];

/** Every number written into the drawing's attributes and styles. */
function drawnNumbers(container: HTMLElement): string {
  return [...container.querySelectorAll("*")].flatMap((el) => [...el.attributes].map((a) => a.value)).join(" ");
}

describe("line geometry", () => {
  it.each([
    ["all zero: flat line at the bottom, no zero line", [0, 0, 0], [96, 96, 96], null],
    ["positive values span the box", [0, 50, 100], [96, 50, 4], null],
    ["negative only: zero line at the top", [-100, -50], [96, 50], 4],
    ["mixed signs", [-100, 100], [96, 4], 50],
  ])("%s", (_name, values, ys, zeroY) => {
    const geometry = lineGeometry(values);
    expect(geometry.points.map((p) => p.y)).toEqual(ys);
    expect(geometry.points.map((p) => p.x)).toEqual(values.map((_, i) => (i / (values.length - 1)) * 100));
    expect(geometry.zeroY).toBe(zeroY);
  });

  it.each([[[]], [[5]], [[Number.NaN, Number.POSITIVE_INFINITY]]])(
    "degenerate %j yields finite points or none",
    (values) => {
      const { points, zeroY } = lineGeometry(values);
      expect(points.every((p) => Number.isFinite(p.x) && Number.isFinite(p.y))).toBe(true);
      expect(zeroY === null || Number.isFinite(zeroY)).toBe(true);
    },
  );

  it.each([
    [0, 200, 11, 0],
    [100, 200, 11, 5],
    [199, 200, 11, 10],
    [-30, 200, 11, 0],
    [500, 200, 11, 10],
    [50, 0, 11, 0],
    [50, 200, 1, 0],
  ])("pointer at %d of %d over %d points picks %d", (offset, width, count, index) => {
    expect(pointIndex(offset, width, count)).toBe(index);
  });
});

describe("bars", () => {
  it.each([
    [7, [0, 2, 4, 6]],
    [12, [1, 3, 5, 7, 9, 11]],
    [30, [4, 9, 14, 19, 24, 29]],
    [1, [0]],
    [0, []],
  ])("%d bars label the indexes %j", (count, shown) => {
    const labelled = Array.from({ length: count }, (_, i) => i).filter((i) => labelShown(i, count));
    expect(labelled).toEqual(shown);
  });

  it("stacks positive values, scales to the tallest and shows slivers for empty bars", () => {
    const geometry = barGeometry(
      [
        { device: 300, product: 100, repair: 0 },
        { device: -50, product: 0 },
        { device: 100, product: "x", repair: Number.NaN },
      ],
      ["device", "product", "repair"],
    );
    expect(geometry.map((b) => b.height)).toEqual([100, 1.5, 25]);
    expect(geometry[0].segments).toEqual([
      { key: "device", share: 75 },
      { key: "product", share: 25 },
    ]);
    expect(geometry[1]).toMatchObject({ empty: true, segments: [] });
    expect(geometry[2].segments).toEqual([{ key: "device", share: 100 }]);
  });

  it.each([
    [-5, 10],
    [0, 10],
    [50, 50],
    [95, 90],
    [Number.NaN, 10],
  ])("tooltip at %d%% is placed at %d%%", (at, placed) => {
    expect(clampTooltip(at)).toBe(placed);
  });
});

describe("drawings of degenerate inputs", () => {
  const money = (v: number) => `₺${v}`;
  it.each([
    ["no values", []],
    ["one value", [7]],
    ["all zero", [0, 0]],
    ["not numbers", [Number.NaN, Number.POSITIVE_INFINITY, 3]],
  ])("a line of %s draws no NaN or Infinity", (_name, values) => {
    const { container } = render(
      <LineChart values={values} labels={values.map(String)} format={money} label="Net kâr" />,
    );
    expect(drawnNumbers(container)).not.toMatch(/NaN|Infinity/);
    if (values.length < 2) expect(container.innerHTML).toBe("");
  });

  it("a line's hover over a zero-width plot stays finite and shows the last label", () => {
    const { container } = render(
      <LineChart values={[1, 2, 3]} labels={["a", "b", "c"]} lastLabel="Bugün" format={money} label="Net kâr" />,
    );
    fireEvent.pointerMove(screen.getByRole("img", { name: "Net kâr" }), { clientX: 40 });
    expect(drawnNumbers(container)).not.toMatch(/NaN|Infinity/);
    expect(container.querySelector(".chart-axis")?.textContent).toBe("abBugün");
  });

  it.each([
    ["no bars", []],
    ["all zero and negative", [{ device: 0, product: -4 }, {}]],
  ])("bars with %s draw no NaN", (_name, bars) => {
    const { container } = render(
      <BarChart
        bars={bars}
        series={series}
        labels={bars.map(() => "x")}
        title={() => "t"}
        format={money}
        selected={0}
      />,
    );
    expect(drawnNumbers(container)).not.toMatch(/NaN|Infinity/);
  });

  it("the tooltip of a bar lists negative values as they are", () => {
    render(
      <BarChart
        bars={[{ device: -400, product: 0, repair: 0 }]}
        series={series}
        labels={["1 Mar"]}
        title={() => "1 Mar"}
        format={money}
        selected={0}
      />,
    );
    expect(screen.getByRole("tooltip").textContent).toBe("1 MarCihaz₺-400Aksesuar₺0Servis₺0");
  });

  it("horizontal bars of zeros draw empty tracks", () => {
    const { container } = render(
      <HorizontalBars
        rows={[
          { key: "a", label: "A", caption: "0", value: 0, color: "red" },
          { key: "b", label: "B", caption: "0", value: 0, color: "red" },
        ]}
      />,
    );
    expect([...container.querySelectorAll<HTMLElement>(".hbar-fill")].map((f) => f.style.width)).toEqual(["0%", "0%"]);
  });
});
