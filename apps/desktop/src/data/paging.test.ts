import { describe, expect, it } from "vitest";
import { getNextPageParam, initialPageParam, offsetQuery } from "./paging";

describe("paging by offset", () => {
  it.each([
    [{ next: 50 }, 50],
    [{ next: 0 }, 0],
    [{ next: null }, undefined],
    [{}, undefined],
    [{ next: -1 }, undefined],
    [{ next: 2.5 }, undefined],
  ])("next of %j is %s", (page, expected) => {
    expect(getNextPageParam(page)).toBe(expected);
  });

  it("starts at 0 and sends the offset as text", () => {
    expect(offsetQuery(initialPageParam)).toEqual({ offset: "0" });
  });
});
