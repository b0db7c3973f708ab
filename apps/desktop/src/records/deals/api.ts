// Sales and purchases: the deal record and every trade route. A deal is never
// edited or deleted; a wrong one is voided with a reason, and the API takes back
// its stock movements and account lines.
import { keepPreviousData, queryOptions, useMutation, useQueryClient } from "@tanstack/react-query";
import { z } from "../../domain/zod";
import { apiClient, readAnswer } from "../../data/api";
import { ApiError, errorMessage } from "../../data/errors";
import { idempotencyHeader } from "../../data/idempotency";
import { getNextPageParam, initialPageParam, offsetQuery } from "../../data/paging";
import { dealKeys } from "../../data/queryKeys";
import { DEAL_KINDS, type DealKind, type DealSort, type PaymentMethod } from "../../domain/vocabulary";
import { refreshAfterStockChange } from "../stock";

export type { DealKind, DealSort };

// --- records ---------------------------------------------------------------------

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

export const dealRowRecord = z.object({
  id: z.string(),
  kind: z.enum(DEAL_KINDS),
  device: z.string(),
  price: z.number().int(),
  who: z.string().nullable(),
  createdAt: z.string(),
  branch: z.string().nullable(),
  voidedAt: z.string().nullable(),
});
export type DealRow = z.output<typeof dealRowRecord>;

export const dealPageAnswer = z.object({ deals: z.array(dealRowRecord), next: z.number().int().nullable().optional() });
export type DealPage = z.output<typeof dealPageAnswer>;

/** A payment entry of a creating body: at most three, never one method twice. */
export interface PaymentEntry {
  amount: number;
  method: PaymentMethod;
}

// --- list and reads --------------------------------------------------------------

export interface DealListParams {
  kind: DealKind;
  q: string;
  sort: DealSort;
}

/** The list's query: `kind`, `offset` and `sort` always, `q` only when non-empty. */
export function dealListRequestQuery(params: DealListParams, offset: number): Record<string, string | undefined> {
  const q = params.q.trim();
  return { kind: params.kind, ...offsetQuery(offset), sort: params.sort, q: q === "" ? undefined : q };
}

export const fetchDealPage = (shopId: string, params: DealListParams, offset: number) =>
  readAnswer(
    dealPageAnswer,
    apiClient.v1.shops[":shopId"].deals.$get({ param: { shopId }, query: dealListRequestQuery(params, offset) }),
  );

export function dealListQuery(shopId: string, params: DealListParams) {
  const q = params.q.trim();
  return {
    queryKey: dealKeys.list(shopId, params.kind, q, params.sort),
    queryFn: ({ pageParam }: { pageParam: number }) => fetchDealPage(shopId, { ...params, q }, pageParam),
    initialPageParam,
    getNextPageParam,
    placeholderData: keepPreviousData,
  };
}

export const fetchDeal = (shopId: string, kind: DealKind, id: string) =>
  kind === "sale"
    ? readAnswer(dealAnswer, apiClient.v1.shops[":shopId"].sales[":saleId"].$get({ param: { shopId, saleId: id } }))
    : readAnswer(
        dealAnswer,
        apiClient.v1.shops[":shopId"].purchases[":purchaseId"].$get({ param: { shopId, purchaseId: id } }),
      );

export const dealQuery = (shopId: string, kind: DealKind, id: string) =>
  queryOptions({ queryKey: dealKeys.detail(shopId, kind, id), queryFn: () => fetchDeal(shopId, kind, id) });

// --- creating routes ---------------------------------------------------------------

/** A device line of a sale: one unit with its warranty. */
export interface SaleDeviceLine {
  itemId: string;
  price: number;
  warrantyDays: number;
}

/** A product line of a sale: a quantity at a unit price. */
export interface SaleProductLine {
  productId: string;
  quantity: number;
  price: number;
}

export type SaleLineBody = SaleDeviceLine | SaleProductLine;

export interface SaleBody {
  branchId: string;
  contactId?: string;
  lines: SaleLineBody[];
  payments: PaymentEntry[];
}

const saleAnswer = z.object({ saleId: z.string() });
export type SaleAnswer = z.output<typeof saleAnswer>;

export const createSale = (shopId: string, body: SaleBody, idempotencyKey: string) =>
  readAnswer(
    saleAnswer,
    apiClient.v1.shops[":shopId"].sales.$post(
      { param: { shopId }, json: body },
      { headers: idempotencyHeader(idempotencyKey) },
    ),
  );

const devicePurchaseAnswer = z.object({ purchaseId: z.string(), itemId: z.string().nullable().optional() });
export type DevicePurchaseAnswer = z.output<typeof devicePurchaseAnswer>;

/** The device purchase body is built by the purchase form; the route only carries it. */
export const createDevicePurchase = <Body extends { branchId: string }>(
  shopId: string,
  body: Body,
  idempotencyKey: string,
) =>
  readAnswer(
    devicePurchaseAnswer,
    apiClient.v1.shops[":shopId"].purchases.$post(
      { param: { shopId }, json: body },
      { headers: idempotencyHeader(idempotencyKey) },
    ),
  );

export interface ProductPurchaseLine {
  productId: string;
  quantity: number;
  unitCost: number;
}

export interface ProductPurchaseBody {
  branchId: string;
  contactId?: string;
  lines: ProductPurchaseLine[];
  payments: PaymentEntry[];
}

const productPurchaseAnswer = z.object({ purchaseId: z.string() });
export type ProductPurchaseAnswer = z.output<typeof productPurchaseAnswer>;

export const createProductPurchase = (shopId: string, body: ProductPurchaseBody, idempotencyKey: string) =>
  readAnswer(
    productPurchaseAnswer,
    apiClient.v1.shops[":shopId"].purchases.products.$post(
      { param: { shopId }, json: body },
      { headers: idempotencyHeader(idempotencyKey) },
    ),
  );

// --- void ------------------------------------------------------------------------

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
export function voidDeal(
  shopId: string,
  { kind, id, reason }: VoidDealInput,
  idempotencyKey?: string,
): Promise<unknown> {
  const options = idempotencyKey ? { headers: idempotencyHeader(idempotencyKey) } : {};
  return kind === "sale"
    ? readAnswer(
        z.unknown(),
        apiClient.v1.shops[":shopId"].sales[":saleId"].void.$post(
          { param: { shopId, saleId: id }, json: { reason } },
          options,
        ),
      )
    : readAnswer(
        z.unknown(),
        apiClient.v1.shops[":shopId"].purchases[":purchaseId"].void.$post(
          { param: { shopId, purchaseId: id }, json: { reason } },
          options,
        ),
      );
}

/**
 * The voidDeal mutation: voids a sale or purchase; the API takes back its stock
 * movements and account lines. The caller's key (one per opening of its dialog)
 * makes a retried void harmless.
 */
export function useVoidDeal(shopId: string, idempotencyKey?: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (input: VoidDealInput) => voidDeal(shopId, input, idempotencyKey),
    onSuccess: () => refreshAfterStockChange(queryClient),
    // A refusal means the screen was behind the server, and without an answer the void
    // may have landed: either way the screens read the server's state again.
    onError: () => refreshAfterStockChange(queryClient),
  });
}

// --- shortages -------------------------------------------------------------------

export interface StockShortage {
  productId: string;
  available: number;
}

/** The product and the units still in stock of an `insufficient_stock` refusal. */
export function stockShortage(error: unknown): StockShortage | null {
  if (!(error instanceof ApiError) || error.code !== "insufficient_stock") return null;
  const details = error.details as { productId?: unknown; available?: unknown } | undefined;
  return typeof details?.productId === "string" &&
    typeof details.available === "number" &&
    Number.isFinite(details.available)
    ? { productId: details.productId, available: details.available }
    : null;
}

export const shortageTexts = {
  saleMiddle: ": bu şubede stokta yalnızca ",
  saleEnd: " adet var.",
  voidMiddle: ": bu alıştaki ",
  voidEnd: " adet artık stokta yok (satılmış ya da düzeltilmiş). Önce stoğu düzeltin.",
} as const;

/**
 * A sale's save error: a shortage names the basket line of its product (empty when
 * none) and the units left; anything else is the error's own text.
 */
export function saleErrorText(error: unknown, lines: readonly { kind: string; id: string; label: string }[]): string {
  const shortage = stockShortage(error);
  if (!shortage) return errorMessage(error);
  const label = lines.find((l) => l.kind === "product" && l.id === shortage.productId)?.label ?? "";
  return `${label}${shortageTexts.saleMiddle}${shortage.available}${shortageTexts.saleEnd}`;
}

/**
 * A void's error: a shortage on one of the deal's product lines names the line and
 * how many of its units have left the stock since; anything else is the error's text.
 */
export function voidErrorText(
  error: unknown,
  lines: readonly Pick<DealLine, "productId" | "label" | "quantity">[],
): string {
  const shortage = stockShortage(error);
  const line = shortage && lines.find((l) => l.productId !== null && l.productId === shortage.productId);
  if (!shortage || !line) return errorMessage(error);
  return `${line.label}${shortageTexts.voidMiddle}${line.quantity - shortage.available}${shortageTexts.voidEnd}`;
}
