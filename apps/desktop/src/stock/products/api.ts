// Counted products: the record as the screens read it, the product routes, their
// query options, and the barcode lookup. Every change runs refreshAfterStockChange.
import { keepPreviousData, infiniteQueryOptions, queryOptions } from "@tanstack/react-query";
import { z } from "../../domain/zod";
import { apiClient, readAnswer } from "../../data/api";
import { ApiError } from "../../data/errors";
import { idempotencyHeader } from "../../data/idempotency";
import { getNextPageParam, initialPageParam, offsetQuery } from "../../data/paging";
import { movementKeys, productKeys, productListKeys } from "../../data/queryKeys";
import {
  PRODUCT_CATEGORIES,
  type ProductCategory,
  type ProductSort,
  type StockAdjustmentMode,
  type StockReason,
} from "../../domain/vocabulary";

// --- answer shapes -----------------------------------------------------------------

const kurus = z.number().int();
/** An unknown category from a newer API reads as none ("Diğer"), not as a broken answer. */
const category = z.enum(PRODUCT_CATEGORIES).nullable().catch(null);

export const productRecord = z.object({
  id: z.string(),
  name: z.string(),
  description: z.string().nullable().optional().default(null),
  category,
  barcode: z.string().nullable(),
  listPrice: kurus,
  minPrice: kurus.nullable(),
  avgCost: kurus,
  lastCost: kurus.nullable(),
  archivedAt: z.string().nullable(),
  units: z.number().int(),
});
export type Product = z.output<typeof productRecord>;

export const stockLevelRecord = z.object({ branchId: z.string(), branch: z.string(), qty: z.number().int() });
export type StockLevel = z.output<typeof stockLevelRecord>;

export const productDetailAnswer = z.object({ product: productRecord, levels: z.array(stockLevelRecord) });
export type ProductDetail = z.output<typeof productDetailAnswer>;

const productAnswer = z.object({ product: productRecord });

export const productPageAnswer = z.object({
  products: z.array(productRecord.omit({ description: true })),
  categories: z.array(z.string()).catch([]),
  next: z.number().int().nullable().optional(),
});
export type ProductPage = z.output<typeof productPageAnswer>;
export type ProductRow = ProductPage["products"][number];

export const stockMovementRecord = z.object({
  id: z.string(),
  qty: z.number().int(),
  kind: z.string(),
  reason: z.string().nullable(),
  note: z.string().nullable(),
  by: z.string().nullable(),
  branch: z.string().nullable(),
  createdAt: z.string(),
  saleId: z.string().nullable(),
  purchaseId: z.string().nullable(),
});
export type StockMovement = z.output<typeof stockMovementRecord>;

export const movementPageAnswer = z.object({
  movements: z.array(stockMovementRecord),
  next: z.number().int().nullable().optional(),
});
export type MovementPage = z.output<typeof movementPageAnswer>;

// --- request bodies ----------------------------------------------------------------

export interface OpeningEntry {
  branchId: string;
  quantity: number;
  unitCost: number;
}

export interface ProductFields {
  name: string;
  description: string | null;
  category: ProductCategory | null;
  barcode: string | null;
  listPrice: number;
  minPrice: number | null;
}

export interface ProductCreateBody extends ProductFields {
  opening?: OpeningEntry[];
}

export interface StockAdjustBody {
  branchId: string;
  mode: StockAdjustmentMode;
  value: number;
  reason: StockReason;
  note?: string;
}

// --- list ----------------------------------------------------------------------------

export interface ProductListParams {
  q: string;
  category: ProductCategory | null;
  archived: boolean;
  sort: ProductSort | null;
  inStock: boolean;
  branchId: string | null;
}

/** `q`, `offset`, `archived` and `inStock` always; `branchId`, `category` and `sort` only when set. */
export function productListQuery(params: ProductListParams, offset: number): Record<string, string | undefined> {
  return {
    q: params.q,
    ...offsetQuery(offset),
    archived: params.archived ? "1" : "0",
    inStock: params.inStock ? "1" : "0",
    branchId: params.branchId ?? undefined,
    category: params.category ?? undefined,
    sort: params.sort ?? undefined,
  };
}

export const fetchProductPage = (shopId: string, params: ProductListParams, offset: number) =>
  readAnswer(
    productPageAnswer,
    apiClient.v1.shops[":shopId"].products.$get({ param: { shopId }, query: productListQuery(params, offset) }),
  );

/** The paged product list; while a changed key loads, the previous pages stay shown. */
export const productsQuery = (shopId: string, params: ProductListParams) =>
  infiniteQueryOptions({
    queryKey: productListKeys.list(shopId, params),
    queryFn: ({ pageParam }) => fetchProductPage(shopId, params, pageParam),
    initialPageParam,
    getNextPageParam,
    placeholderData: keepPreviousData,
  });

// --- one product -------------------------------------------------------------------

export const fetchProduct = (shopId: string, productId: string) =>
  readAnswer(
    productDetailAnswer,
    apiClient.v1.shops[":shopId"].products[":productId"].$get({ param: { shopId, productId } }),
  );

export const productQuery = (shopId: string, productId: string) =>
  queryOptions({ queryKey: productKeys.detail(shopId, productId), queryFn: () => fetchProduct(shopId, productId) });

export const fetchMovementPage = (shopId: string, productId: string, offset: number) =>
  readAnswer(
    movementPageAnswer,
    apiClient.v1.shops[":shopId"].products[":productId"].movements.$get({
      param: { shopId, productId },
      query: offsetQuery(offset),
    }),
  );

export const movementsQuery = (shopId: string, productId: string) =>
  infiniteQueryOptions({
    queryKey: movementKeys.detail(shopId, productId),
    queryFn: ({ pageParam }) => fetchMovementPage(shopId, productId, pageParam),
    initialPageParam,
    getNextPageParam,
  });

/** The product with this barcode; nothing when no product has it (HTTP 404). Other failures are raised. */
export async function findProductByBarcode(shopId: string, code: string): Promise<Product | null> {
  try {
    const answer = await readAnswer(
      productAnswer,
      apiClient.v1.shops[":shopId"].products["by-barcode"][":code"].$get({ param: { shopId, code } }),
    );
    return answer.product;
  } catch (error) {
    if (error instanceof ApiError && error.status === 404) return null;
    throw error;
  }
}

// --- changes -------------------------------------------------------------------------

/** Creates a product; with opening stock the call carries the form's idempotency key. */
export const createProduct = (shopId: string, body: ProductCreateBody, idempotencyKey: string) =>
  readAnswer(
    productAnswer,
    apiClient.v1.shops[":shopId"].products.$post(
      { param: { shopId }, json: body },
      { headers: idempotencyHeader(idempotencyKey) },
    ),
  ).then((answer) => answer.product);

export const updateProduct = (shopId: string, productId: string, body: ProductFields) =>
  readAnswer(
    productAnswer,
    apiClient.v1.shops[":shopId"].products[":productId"].$patch({ param: { shopId, productId }, json: body }),
  ).then((answer) => answer.product);

export const adjustStock = (shopId: string, productId: string, body: StockAdjustBody, idempotencyKey: string) =>
  readAnswer(
    z.unknown(),
    apiClient.v1.shops[":shopId"].products[":productId"].adjust.$post(
      { param: { shopId, productId }, json: body },
      { headers: idempotencyHeader(idempotencyKey) },
    ),
  );

export const archiveProduct = (shopId: string, productId: string) =>
  readAnswer(
    z.unknown(),
    apiClient.v1.shops[":shopId"].products[":productId"].archive.$post({ param: { shopId, productId } }),
  );

export const unarchiveProduct = (shopId: string, productId: string) =>
  readAnswer(
    z.unknown(),
    apiClient.v1.shops[":shopId"].products[":productId"].unarchive.$post({ param: { shopId, productId } }),
  );
