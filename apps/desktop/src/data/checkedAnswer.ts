// An API answer checked against its schema: a body of another shape becomes
// ApiError `internal` at the call instead of a crash deep inside a screen.
import type { z } from "zod";
import { unwrapResponse } from "./api";
import { ApiError } from "./errors";

export async function readAnswer<S extends z.ZodType>(schema: S, pending: Promise<Response>): Promise<z.output<S>> {
  let body: unknown;
  try {
    body = await unwrapResponse(pending);
  } catch (error) {
    if (error instanceof ApiError) throw error;
    throw new ApiError(200, "internal", { reason: "not_json" });
  }
  const checked = schema.safeParse(body);
  if (!checked.success) throw new ApiError(200, "internal", { reason: "unexpected_answer" });
  return checked.data;
}
