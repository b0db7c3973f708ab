// Sales and purchases: the deal record and the trade routes. A deal is never
// edited or deleted; a wrong one is voided with a reason.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { z } from "zod";
import { apiClient, readAnswer } from "../data/api";
import { ApiError } from "../data/errors";
import type { DealKind } from "../domain/vocabulary";
import { refreshAfterStockChange } from "../stock/api";

export const dealRecord = z.object({
  createdAt: z.string(),
  voidedAt: z.string().nullable(),
  voidReason: z.string().nullable(),
  contact: z.object({ id: z.string(), name: z.string() }).nullable(),
  sellerName: z.string().nullable(),
  branch: z.string(),
  createdBy: z.string(),
  total: z.number().int(),
  paid: z.number().int(),
});
export type Deal = z.output<typeof dealRecord>;

export const dealLineRecord = z.object({
  id: z.string(),
  itemId: z.string().nullable(),
  productId: z.string().nullable(),
  label: z.string(),
  quantity: z.number().int().positive(),
  price: z.number().int(),
  belowMin: z.boolean(),
});
export type DealLine = z.output<typeof dealLineRecord>;

export const dealAnswer = z.object({ deal: dealRecord, lines: z.array(dealLineRecord) });
export type DealAnswer = z.output<typeof dealAnswer>;

export interface VoidDealInput {
  kind: DealKind;
  id: string;
  reason: string;
}

/** The void body's reason: trimmed, 1 to 200 characters. */
export function voidReason(text: string): string | null {
  const reason = text.trim();
  return reason.length >= 1 && [...reason].length <= 200 ? reason : null;
}

/** Calls the void route of the deal's kind. */
export function voidDeal(shopId: string, { kind, id, reason }: VoidDealInput): Promise<unknown> {
  return kind === "sale"
      ? readAnswer(z.unknown(), apiClient.v1.shops[":shopId"].sales[":saleId"].void.$post({ param: { shopId, saleId: id }, json: { reason } }))
      : readAnswer(z.unknown(), apiClient.v1.shops[":shopId"].purchases[":purchaseId"].void.$post({ param: { shopId, purchaseId: id }, json: { reason } }));
}

/** The voidDeal mutation: voids a sale or purchase; the API takes back its stock movements and account lines. */
export function useVoidDeal(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (input: VoidDealInput) => voidDeal(shopId, input),
    onSuccess: () => refreshAfterStockChange(queryClient),
    // A refusal means the screen was behind the server, and without an answer the void
    // may have landed: either way the screens read the server's state again.
    onError: () => refreshAfterStockChange(queryClient),
  });
}

/** The product and the units still in stock of an `insufficient_stock` refusal. */
export function stockShortage(error: unknown): { productId: string; available: number } | null {
  if (!(error instanceof ApiError) || error.code !== "insufficient_stock") return null;
  const details = error.details as { productId?: unknown; available?: unknown } | undefined;
  return typeof details?.productId === "string" && typeof details.available === "number"
    ? { productId: details.productId, available: details.available }
    : null;
}
