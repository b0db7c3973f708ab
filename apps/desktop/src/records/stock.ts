// What every change of stock touches, for the families that change it: stock, deals.
import type { QueryClient } from "@tanstack/react-query";

const STOCK_CHANGE_KEYS = [
  "products",
  "product",
  "movements",
  "deal",
  "stock",
  "item",
  "summary",
  "contact",
  "contacts",
];

/** Every change of stock, deals or products refreshes what shows them. */
export function refreshAfterStockChange(queryClient: QueryClient): Promise<void> {
  return queryClient.invalidateQueries({ predicate: (query) => STOCK_CHANGE_KEYS.includes(String(query.queryKey[0])) });
}
