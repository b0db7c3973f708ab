import { useState } from "react";
import { newIdempotencyKey } from "./api";

/**
 * The Idempotency-Key of a form or dialog that creates money movements or deals:
 * made once when it opens and kept while it stays open, so a retried submission
 * cannot take effect twice. A form opened anew gets a new key.
 */
export function useIdempotencyKey(): string {
  const [key] = useState(newIdempotencyKey);
  return key;
}

export const idempotencyHeader = (key: string) => ({ "Idempotency-Key": key });
