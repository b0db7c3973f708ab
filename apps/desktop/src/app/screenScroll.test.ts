import { NavigationType } from "react-router-dom";
import { describe, expect, it } from "vitest";
import { arrivalScroll, screenOf } from "./screenScroll";

const id = "7a1f2e3d-4c5b-4a69-9786-000000000001";

describe("screen scroll", () => {
  it.each([
    ["/", "/"],
    ["/stock/devices", "/stock/devices"],
    [`/stock/devices/${id}`, "/stock/devices"],
    [`/repairs/${id}/edit`, "/repairs/:id/edit"],
    ["/deals/sale/new", "/deals/sale/new"],
    [`/deals/sale/${id}`, "/deals/sale"],
    ["/money/42", "/money"],
  ])("%s is the screen %s", (path, screen) => {
    expect(screenOf(path)).toBe(screen);
  });

  it.each([
    ["a new screen starts at the top", NavigationType.Push, "/stock/devices", "/deals/purchase/new", 800, 0],
    [
      "a save replacing its form starts at the top",
      NavigationType.Replace,
      "/deals/purchase/new",
      "/stock/devices",
      0,
      0,
    ],
    ["a record beside its list keeps the place", NavigationType.Push, "/stock/devices", "/stock/devices", 0, null],
    ["back returns to where the page was", NavigationType.Pop, "/deals/purchase/new", "/stock/devices", 800, 800],
    ["back to a page never seen this run stays", NavigationType.Pop, "/a", "/b", undefined, null],
  ])("%s", (_, type, from, to, kept, y) => {
    expect(arrivalScroll(type, from, to, kept)).toBe(y);
  });
});
