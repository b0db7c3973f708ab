// Income and expense entries: the API's list pages, custom category names, create
// and void, each answer checked; and the cache keys they refresh.
import { keepPreviousData, useInfiniteQuery, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { z } from "../domain/zod";
import { MONEY_KINDS, PAYMENT_METHODS, type MoneyEntrySort, type MoneyKind } from "../domain/vocabulary";
import type { SharedSchemas } from "../domain/schemas";
import { apiClient, readAnswer } from "../data/api";
import { idempotencyHeader } from "../data/idempotency";
import { getNextPageParam, initialPageParam, offsetQuery } from "../data/paging";
import { moneyEntryKeys, summaryKeys } from "../data/queryKeys";

const moneyEntrySchema = z.object({
  id: z.string(),
  kind: z.enum(MONEY_KINDS),
  category: z.string(),
  customCategory: z.string().nullish(),
  amount: z.number().int(),
  method: z.enum(PAYMENT_METHODS),
  occurredOn: z.string(),
  branch: z.string().catch(""),
  note: z.string().nullish(),
  by: z.string().catch(""),
  createdAt: z.string(),
  voidedAt: z.string().nullish(),
  voidReason: z.string().nullish(),
});
export type MoneyEntry = z.output<typeof moneyEntrySchema>;

const monthTotalsSchema = z.object({ month: z.string(), income: z.number(), expense: z.number() });
export type MonthTotals = z.output<typeof monthTotalsSchema>;

const pageSchema = z.object({
  entries: z.array(moneyEntrySchema),
  months: z.array(monthTotalsSchema).optional(),
  next: z.number().int().nullish(),
});
export type MoneyEntryPage = z.output<typeof pageSchema>;

export interface MoneyListFilters {
  kind: MoneyKind | null;
  category: string | null;
  sort: MoneyEntrySort;
}

const entries = () => apiClient.v1.shops[":shopId"]["money-entries"];

export function listMoneyEntries(shopId: string, filters: MoneyListFilters, offset: number): Promise<MoneyEntryPage> {
  return readAnswer(
    pageSchema,
    entries().$get({
      param: { shopId },
      query: { sort: filters.sort, ...offsetQuery(offset), kind: filters.kind, category: filters.category },
    }),
  );
}

export function listMoneyCategories(shopId: string, kind: MoneyKind): Promise<string[]> {
  return readAnswer(
    z.object({ categories: z.array(z.string()) }),
    entries().categories.$get({ param: { shopId }, query: { kind } }),
  ).then((answer) => answer.categories);
}

export type MoneyEntryBody = z.output<typeof SharedSchemas.moneyEntry>;

/** The new entry, or null when the answer carries none. */
export function createMoneyEntry(shopId: string, body: MoneyEntryBody, key: string): Promise<MoneyEntry | null> {
  return readAnswer(
    z.object({ entry: moneyEntrySchema.nullish() }),
    entries().$post({ param: { shopId }, json: body }, { headers: idempotencyHeader(key) }),
  ).then((answer) => answer.entry ?? null);
}

/** A void under the key of its card's opening, so that a retried void is answered, not refused. */
export function voidMoneyEntry(shopId: string, id: string, reason: string, key?: string): Promise<void> {
  const options = key ? { headers: idempotencyHeader(key) } : {};
  return readAnswer(
    z.unknown(),
    entries()[":id"].void.$post({ param: { shopId, id }, json: { reason } }, options),
  ).then(() => undefined);
}

// --- queries -----------------------------------------------------------------------

export function useMoneyEntries(shopId: string, filters: MoneyListFilters) {
  return useInfiniteQuery({
    queryKey: moneyEntryKeys.list(shopId, filters),
    queryFn: ({ pageParam }) => listMoneyEntries(shopId, filters, pageParam),
    initialPageParam,
    getNextPageParam,
    // The previous choice's rows stay on screen until the new first page arrives.
    placeholderData: keepPreviousData,
  });
}

export function useMoneyCategories(shopId: string, kind: MoneyKind) {
  return useQuery({
    queryKey: [...moneyEntryKeys.shop(shopId), "categories", kind] as const,
    queryFn: () => listMoneyCategories(shopId, kind),
  });
}

/** Everything a new or voided entry changes: the lists, the category names, the summary. */
export function useRefreshMoney() {
  const queryClient = useQueryClient();
  return () =>
    Promise.all([
      queryClient.invalidateQueries({ queryKey: moneyEntryKeys.all }),
      queryClient.invalidateQueries({ queryKey: summaryKeys.all }),
    ]);
}

export function useCreateMoneyEntry(shopId: string) {
  const refresh = useRefreshMoney();
  return useMutation({
    mutationFn: ({ body, key }: { body: MoneyEntryBody; key: string }) => createMoneyEntry(shopId, body, key),
    onSuccess: () => void refresh(),
  });
}

export function useVoidMoneyEntry(shopId: string) {
  const refresh = useRefreshMoney();
  return useMutation({
    mutationFn: ({ id, reason, key }: { id: string; reason: string; key?: string }) =>
      voidMoneyEntry(shopId, id, reason, key),
    onSuccess: () => void refresh(),
  });
}
