// Lists page by `offset`; each page answers `next`, the offset of the following
// page, absent or null on the last. Screens keep lists as infinite queries with these.

export interface PageAnswer {
  next?: number | null;
}

export const initialPageParam = 0;

/** The next page's offset, or undefined to end the list. */
export function getNextPageParam(last: PageAnswer): number | undefined {
  return typeof last.next === "number" && Number.isInteger(last.next) && last.next >= 0 ? last.next : undefined;
}

/** The query entry of a page: the offset as text. */
export function offsetQuery(offset: number): { offset: string } {
  return { offset: String(offset) };
}
