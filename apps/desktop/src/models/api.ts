// Device models: the shared catalogue search, the shop's own models and their
// changes, with the cache refresh a renamed model needs everywhere it is shown.
import {
  queryOptions,
  useInfiniteQuery,
  useMutation,
  useQuery,
  useQueryClient,
  keepPreviousData,
  type QueryClient,
} from "@tanstack/react-query";
import { z } from "../domain/zod";
import { DEVICE_CATEGORIES, type DeviceCategory } from "../domain/vocabulary";
import { apiClient, readAnswer } from "../data/api";
import { getNextPageParam, initialPageParam, offsetQuery } from "../data/paging";
import { modelCategoryKeys, modelKeys, shopModelKeys } from "../data/queryKeys";

// --- answer shapes ---------------------------------------------------------------

export const deviceIdentifierRecord = z.object({ kind: z.enum(["imei", "serial"]), value: z.string() });

export const warrantyRecord = z
  .object({
    repairId: z.string(),
    ticketNo: z.union([z.string(), z.number()]).nullable().optional(),
    faults: z.array(z.string()).default([]),
    until: z.string(),
  })
  .nullable();
export type DeviceWarranty = z.output<typeof warrantyRecord>;

/** A device on record as lookups and known-device lists carry it. */
export const deviceSummaryRecord = z.object({
  id: z.string(),
  device: z.string(),
  category: z.enum(DEVICE_CATEGORIES),
  warranty: warrantyRecord.default(null),
  identifiers: z.array(deviceIdentifierRecord).optional(),
});
export type DeviceSummary = z.output<typeof deviceSummaryRecord>;

export const deviceModelRecord = z.object({
  id: z.string(),
  brand: z.string(),
  name: z.string(),
  category: z.enum(DEVICE_CATEGORIES),
  shopOnly: z.boolean().default(false),
  storageOptions: z.array(z.number().int().positive()).default([]),
  colorOptions: z.array(z.string()).default([]),
  usageCount: z.number().int().nonnegative().default(0),
});
export type DeviceModel = z.output<typeof deviceModelRecord>;

export const modelPageAnswer = z.object({
  models: z.array(deviceModelRecord),
  next: z.number().int().nullable().optional(),
});
export type ModelPage = z.output<typeof modelPageAnswer>;
export const modelCategoriesAnswer = z.object({ categories: z.array(z.enum(DEVICE_CATEGORIES)) });
export const addModelAnswer = z.object({ model: deviceModelRecord });

// --- bodies ----------------------------------------------------------------------

export interface ModelBody {
  brand: string;
  name: string;
  category: DeviceCategory;
}

/** The body as sent: brand and name trimmed; null when a rule fails. */
export function modelBody(brand: string, name: string, category: DeviceCategory | null | undefined): ModelBody | null {
  const b = brand.trim();
  const n = name.trim();
  if (!category || !DEVICE_CATEGORIES.includes(category)) return null;
  if ([...b].length < 1 || [...b].length > 40 || [...n].length < 1 || [...n].length > 80) return null;
  return { brand: b, name: n, category };
}

// --- reads -----------------------------------------------------------------------

const MODEL_SEARCH_FRESH_MS = 300_000;
const models = () => apiClient.v1.shops[":shopId"].models;

export const fetchModelPage = (shopId: string, text: string, category: DeviceCategory | null, offset: number) =>
  readAnswer(
    modelPageAnswer,
    models().$get({ param: { shopId }, query: { q: text, category: category ?? undefined, ...offsetQuery(offset) } }),
  );

/** The catalogue search (with the shop's own models); answers stay fresh for five minutes. */
export function modelSearchQuery(shopId: string, text: string, category: DeviceCategory | null = null) {
  return {
    queryKey: modelKeys.search(shopId, text, category),
    queryFn: ({ pageParam }: { pageParam: number }) => fetchModelPage(shopId, text, category, pageParam),
    initialPageParam,
    getNextPageParam,
    staleTime: MODEL_SEARCH_FRESH_MS,
  };
}

export function useModelSearch(shopId: string, text: string) {
  return useInfiniteQuery({ ...modelSearchQuery(shopId, text), placeholderData: keepPreviousData });
}

export const fetchShopModels = (shopId: string, text: string, offset: number) =>
  readAnswer(modelPageAnswer, models().own.$get({ param: { shopId }, query: { q: text, ...offsetQuery(offset) } }));

/** The shop's own models with their usage; `q` goes also when empty. */
export function shopModelsQuery(shopId: string, text: string) {
  return {
    queryKey: shopModelKeys.list(shopId, text),
    queryFn: ({ pageParam }: { pageParam: number }) => fetchShopModels(shopId, text, pageParam),
    initialPageParam,
    getNextPageParam,
    placeholderData: keepPreviousData,
  };
}

export function useShopModels(shopId: string, text: string) {
  return useInfiniteQuery(shopModelsQuery(shopId, text));
}

export const modelCategoriesQuery = (shopId: string) =>
  queryOptions({
    queryKey: modelCategoryKeys.shop(shopId),
    queryFn: () =>
      readAnswer(modelCategoriesAnswer, models().categories.$get({ param: { shopId } })).then((a) => a.categories),
  });

export const useModelCategories = (shopId: string) => useQuery(modelCategoriesQuery(shopId));

// --- changes ---------------------------------------------------------------------

const MODEL_CHANGE_KEYS = [
  "models",
  "shop-models",
  "model-categories",
  "repair",
  "repairs",
  "contact",
  "contacts",
  "stock",
  "item",
  "deal",
  "summary",
];

/** A renamed model changes device names in repairs, contacts, stock, deals and the home summary. */
export function refreshAfterModelChange(queryClient: QueryClient): Promise<void> {
  return queryClient.invalidateQueries({ predicate: (query) => MODEL_CHANGE_KEYS.includes(String(query.queryKey[0])) });
}

const ADD_MODEL_KEYS = ["models", "model-categories", "shop-models"];

export const addModel = (shopId: string, body: ModelBody) =>
  readAnswer(addModelAnswer, models().$post({ param: { shopId }, json: body })).then((a) => a.model);

export function useAddModel(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (body: ModelBody) => addModel(shopId, body),
    onSuccess: () =>
      queryClient.invalidateQueries({ predicate: (q) => ADD_MODEL_KEYS.includes(String(q.queryKey[0])) }),
  });
}

export function useUpdateModel(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ modelId, body }: { modelId: string; body: ModelBody }) =>
      readAnswer(z.unknown(), models()[":modelId"].$patch({ param: { shopId, modelId }, json: body })),
    onSuccess: () => refreshAfterModelChange(queryClient),
  });
}

export function useDeleteModel(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (modelId: string) =>
      readAnswer(z.unknown(), models()[":modelId"].$delete({ param: { shopId, modelId } })),
    onSuccess: () => refreshAfterModelChange(queryClient),
  });
}

// --- identifier lookup -----------------------------------------------------------

export const lookupAnswer = z.object({
  item: deviceSummaryRecord.nullable(),
  repairs: z.array(z.object({ id: z.string() }).passthrough()).default([]),
});
export type LookupAnswer = z.output<typeof lookupAnswer>;

/** The device carrying an identifier, read once outside the cache. */
export const lookupIdentifier = (shopId: string, identifier: string, signal?: AbortSignal) =>
  readAnswer(
    lookupAnswer,
    apiClient.v1.shops[":shopId"].items.lookup.$get(
      { param: { shopId }, query: { identifier } },
      signal ? { signal } : {},
    ),
  );
