import { renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { idempotencyHeader, useIdempotencyKey } from "./idempotency";

describe("useIdempotencyKey", () => {
  it("keeps one key while the form stays open and makes a new one when it opens again", () => {
    const first = renderHook(() => useIdempotencyKey());
    const key = first.result.current;
    first.rerender();
    expect(first.result.current).toBe(key);
    first.unmount();
    const second = renderHook(() => useIdempotencyKey());
    expect(second.result.current).not.toBe(key);
    expect(idempotencyHeader(key)).toEqual({ "Idempotency-Key": key });
  });
});
