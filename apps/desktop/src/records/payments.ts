// The shop-wide payment void: a payment taken on a ticket or on an account is voided
// by the same route, from the repair's page or the contact's ledger.
import type { QueryClient } from "@tanstack/react-query";
import { z } from "../domain/zod";
import { apiClient, readAnswer } from "../data/api";
import { idempotencyHeader } from "../data/idempotency";

/** The void's answer is not read: any success counts, whatever its body. */
async function unchecked(pending: Promise<Response>): Promise<void> {
  await readAnswer(z.unknown(), pending);
}

/** A void under the key of its confirmation's opening, so that a retried void is answered, not refused. */
export function voidPayment(
  shopId: string,
  paymentId: string,
  reason?: string,
  idempotencyKey?: string,
): Promise<void> {
  const trimmed = reason?.trim();
  const json = trimmed ? { reason: trimmed } : {};
  const options = idempotencyKey ? { headers: idempotencyHeader(idempotencyKey) } : {};
  return unchecked(
    apiClient.v1.shops[":shopId"].payments[":paymentId"].void.$post({ param: { shopId, paymentId }, json }, options),
  );
}

function invalidate(queryClient: QueryClient, firsts: readonly string[]): Promise<unknown> {
  return Promise.all(firsts.map((first) => queryClient.invalidateQueries({ queryKey: [first] })));
}

/** The ticket and everything its money shows in, read again (after a void, or a change of unknown outcome). */
export function afterVoid(queryClient: QueryClient): Promise<unknown> {
  return invalidate(queryClient, ["repair", "repairs", "contact", "contacts", "summary"]);
}
