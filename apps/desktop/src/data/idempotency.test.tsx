import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ApiError, codeMessage, firstRecordedText, networkText } from "./errors";
import { idempotencyHeader, useIdempotencyKey, useSubmission } from "./idempotency";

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

describe("useSubmission", () => {
  const reused = new ApiError(422, "validation_failed", { reason: "idempotency_key_reused" });

  it("after an unknown outcome, a retry with other entries that finds the first recorded answers with the first", async () => {
    const refresh = vi.fn(() => Promise.resolve());
    const { result } = renderHook(() => useSubmission<string>({ refresh }));
    const sent: string[] = [];
    const first = vi.fn((key: string) => {
      sent.push(`first ${key}`);
      return sent.length === 1 ? Promise.reject(new ApiError(503, "internal")) : Promise.resolve("recorded first");
    });
    await act(() => result.current.submit(first));
    expect(result.current.error).toBe(codeMessage("internal"));
    expect(refresh).toHaveBeenCalledTimes(1);

    const done = vi.fn();
    await act(() => result.current.submit(() => Promise.reject(reused), done));
    expect(done).toHaveBeenCalledWith("recorded first", "recorded");
    expect(sent).toEqual([`first ${result.current.key}`, `first ${result.current.key}`]);
    expect(result.current.error).toBeNull();
    expect(result.current.pending).toBe(false);
  });

  it.each([
    ["a refusal", new ApiError(409, "repair_changed"), codeMessage("repair_changed"), 0],
    ["no answer", new ApiError(0, "network"), networkText, 1],
    ["an unreadable success", new ApiError(200, "internal", { malformed: ["x"] }), codeMessage("internal"), 1],
    ["a used key with nothing to replay", reused, firstRecordedText, 1],
  ])("%s shows its text and reads again only when it may have been recorded", async (_name, failure, text, reads) => {
    const refresh = vi.fn(() => Promise.resolve());
    const { result } = renderHook(() => useSubmission({ refresh }));
    await act(() => result.current.submit(() => Promise.reject(failure)));
    expect(result.current.error).toBe(text);
    expect(refresh).toHaveBeenCalledTimes(reads);
  });
});
