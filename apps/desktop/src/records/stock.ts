// What every change of stock touches, and the submit helper of the forms that change it.
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useSubmission } from "../data/idempotency";
import { noteFirstRecorded } from "../ui/toasts";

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

/**
 * The submit helper for a form that moves stock: a recorded answer is noted (first
 * time or repeat), the stock screens refresh, then `done` runs; an unknown outcome
 * refreshes them too.
 */
export function useStockSubmission<T = unknown>() {
  const queryClient = useQueryClient();
  const submission = useSubmission<T>({ refresh: () => refreshAfterStockChange(queryClient) });
  const submitStock = (send: (key: string) => Promise<T>, done: (answer: T) => void) =>
    submission.submit(send, async (answer, way) => {
      noteFirstRecorded(way);
      await refreshAfterStockChange(queryClient);
      done(answer);
    });
  return { ...submission, submitStock };
}
