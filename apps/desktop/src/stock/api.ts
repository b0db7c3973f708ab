// Serialised devices: the stock list, one device's detail and its changes, and the
// cache refresh every change of stock, deals or products runs.
import {
  keepPreviousData,
  queryOptions,
  useInfiniteQuery,
  useMutation,
  useQuery,
  useQueryClient,
} from "@tanstack/react-query";
import { z } from "../domain/zod";
import { apiClient, readAnswer } from "../data/api";
import { outcomeUnknown } from "../data/errors";
import { getNextPageParam, initialPageParam, offsetQuery } from "../data/paging";
import { itemKeys, stockKeys } from "../data/queryKeys";
import {
  DEVICE_CATEGORIES,
  DEVICE_CONDITIONS,
  DEVICE_ORIGINS,
  ITEM_OWNERSHIPS,
  REGISTRY_RESULTS,
  type DeviceCategory,
  type DeviceCondition,
  type DeviceStockFilter,
  type DeviceStockSort,
} from "../domain/vocabulary";

export type StockSort = DeviceStockSort;
export type StockFilter = DeviceStockFilter;

// --- answer shapes ---------------------------------------------------------------

const identifierRecord = z.object({
  kind: z.enum(["imei", "serial"]),
  value: z.string(),
  registered: z.boolean().optional(),
  registeredAt: z.string().nullable().optional(),
  simSince: z.string().nullable().optional(),
  simUnknown: z.boolean().optional(),
});
export type ItemIdentifier = z.output<typeof identifierRecord>;

const simRecord = z.object({ daysLeft: z.number().int(), unknown: z.boolean() });
export type SimSummary = z.output<typeof simRecord>;

export const itemRecord = z.object({
  id: z.string(),
  device: z.string(),
  category: z.enum(DEVICE_CATEGORIES),
  ownership: z.enum(ITEM_OWNERSHIPS),
  branchId: z.string().nullable(),
  condition: z.enum(DEVICE_CONDITIONS).nullable(),
  refurbished: z.boolean(),
  origin: z.enum(DEVICE_ORIGINS).nullable(),
  listPrice: z.number().int().nullable(),
  cost: z.number().int().nullable(),
  minPrice: z.number().int().nullable(),
  identifiers: z.array(identifierRecord),
  sim: simRecord.nullable(),
  simLock: z.object({ until: z.string().nullable() }).nullable(),
  batteryHealth: z.number().int().nullable().optional(),
  warrantyEnd: z.string().nullable().optional(),
  boxContents: z.array(z.string()).optional(),
  note: z.string().nullable().optional(),
});
export type Item = z.output<typeof itemRecord>;

export const stockPageAnswer = z.object({ items: z.array(itemRecord), next: z.number().int().nullable().optional() });
export type StockPage = z.output<typeof stockPageAnswer>;

const saleEntry = z.object({
  id: z.string(),
  createdAt: z.string(),
  buyerName: z.string().nullable(),
  price: z.number().int(),
  costSnapshot: z.number().int().nullable(),
  warrantyDays: z.number().int(),
  otherLines: z.number().int(),
  voidedAt: z.string().nullable(),
  voidReason: z.string().nullable(),
});
export type SaleEntry = z.output<typeof saleEntry>;

const purchaseEntry = z.object({
  id: z.string(),
  createdAt: z.string(),
  sellerName: z.string().nullable(),
  price: z.number().int(),
  edevletResults: z.array(z.object({ result: z.enum(REGISTRY_RESULTS).nullable() }).passthrough()).default([]),
  edevletResult: z.enum(REGISTRY_RESULTS).nullable(),
  hasNationalId: z.boolean(),
  otherLines: z.number().int(),
  voidedAt: z.string().nullable(),
  voidReason: z.string().nullable(),
});
export type PurchaseEntry = z.output<typeof purchaseEntry>;

const repairEntry = z.object({
  id: z.string(),
  ticketNo: z.union([z.number(), z.string()]).nullable(),
  createdAt: z.string(),
});
export type RepairEntry = z.output<typeof repairEntry>;

export const itemDetailAnswer = z.object({
  item: itemRecord,
  sales: z.array(saleEntry),
  purchases: z.array(purchaseEntry),
  repairs: z.array(repairEntry),
});
export type ItemDetail = z.output<typeof itemDetailAnswer>;

export const nationalIdAnswer = z.object({ nationalId: z.string().regex(/^\d{11}$/) });

// --- stock list ------------------------------------------------------------------

export interface StockParams {
  text: string;
  category: DeviceCategory | null;
  filter: StockFilter;
  order: StockSort | null;
  /** A branch other than the sidebar's (the sale basket's); the stock screen leaves it to the header. */
  branchId?: string | null;
}

/** The list's query: `q`, `filter`, `offset` always; `category`, `sort` and `branchId` only when set. */
export function stockRequestQuery(params: StockParams, offset: number): Record<string, string | undefined> {
  return {
    q: params.text,
    filter: params.filter,
    category: params.category ?? undefined,
    sort: params.order ?? undefined,
    branchId: params.branchId ?? undefined,
    ...offsetQuery(offset),
  };
}

/** One page of the stock list, read once outside the cache. */
export const fetchStockPage = (shopId: string, params: StockParams, offset: number) =>
  readAnswer(
    stockPageAnswer,
    apiClient.v1.shops[":shopId"].stock.$get({ param: { shopId }, query: stockRequestQuery(params, offset) }),
  );

export function stockQuery(shopId: string, params: StockParams, branch: string | null) {
  return {
    queryKey: stockKeys.list(shopId, params.text, params.category, params.filter, branch, params.order ?? "default"),
    queryFn: ({ pageParam }: { pageParam: number }) => fetchStockPage(shopId, params, pageParam),
    initialPageParam,
    getNextPageParam,
    placeholderData: keepPreviousData,
  };
}

export const useStock = (shopId: string, params: StockParams, branch: string | null) =>
  useInfiniteQuery(stockQuery(shopId, params, branch));

// --- one device ------------------------------------------------------------------

export const fetchItem = (shopId: string, itemId: string) =>
  readAnswer(itemDetailAnswer, apiClient.v1.shops[":shopId"].items[":itemId"].$get({ param: { shopId, itemId } }));

export const itemQuery = (shopId: string, itemId: string) =>
  queryOptions({ queryKey: itemKeys.detail(shopId, itemId), queryFn: () => fetchItem(shopId, itemId) });

export const useItem = (shopId: string, itemId: string) => useQuery(itemQuery(shopId, itemId));

export interface ItemChange {
  listPrice?: number | null;
  minPrice?: number | null;
  condition?: DeviceCondition;
  note?: string | null;
}

export const updateItem = (shopId: string, itemId: string, body: ItemChange) =>
  readAnswer(
    itemDetailAnswer,
    apiClient.v1.shops[":shopId"].items[":itemId"].$patch({ param: { shopId, itemId }, json: body }),
  );

/** The answer is the detail itself: it replaces the cached one, and the lists refresh. */
export function useUpdateItem(shopId: string, itemId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (body: ItemChange) => updateItem(shopId, itemId, body),
    onSuccess: (detail) => {
      queryClient.setQueryData(itemKeys.detail(shopId, itemId), detail);
      return queryClient.invalidateQueries({ queryKey: stockKeys.all });
    },
    // Without an answer the change may have landed: show the server's values again.
    onError: (error) =>
      outcomeUnknown(error) ? queryClient.invalidateQueries({ queryKey: itemKeys.detail(shopId, itemId) }) : undefined,
  });
}

/** A seller's national ID, read on demand past every cache; never kept by the query cache. */
export const fetchPurchaseNationalId = (shopId: string, purchaseId: string, signal?: AbortSignal) =>
  readAnswer(
    nationalIdAnswer,
    apiClient.v1.shops[":shopId"].purchases[":purchaseId"]["national-id"].$get(
      { param: { shopId, purchaseId } },
      { cache: "no-store", ...(signal ? { signal } : {}) },
    ),
  ).then((answer) => answer.nationalId);
