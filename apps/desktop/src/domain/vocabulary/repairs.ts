// Repair statuses, passcode kinds and the other codes of a repair ticket.
export const REPAIR_STATUSES = [
  "received",
  "diagnosing",
  "awaiting_approval",
  "awaiting_parts",
  "in_repair",
  "ready",
  "delivered",
  "returned_unrepaired",
] as const;
export type RepairStatus = (typeof REPAIR_STATUSES)[number];

export const repairStatusLabels: Record<RepairStatus, string> = {
  received: "Teslim alındı",
  diagnosing: "Arıza tespiti",
  awaiting_approval: "Onay bekleniyor",
  awaiting_parts: "Parça bekleniyor",
  in_repair: "Tamirde",
  ready: "Hazır",
  delivered: "Teslim edildi",
  returned_unrepaired: "Tamirsiz iade",
};

/** Delivery has its own operation, so a plain status change never targets it. */
export const STATUS_CHANGE_TARGETS: readonly RepairStatus[] = REPAIR_STATUSES.filter(
  (status) => status !== "delivered",
);

export const REPAIR_VIEWS = ["active", "waiting", "ready", "closed"] as const;
export type RepairView = (typeof REPAIR_VIEWS)[number];
export const REPAIR_DUE_FILTERS = ["overdue", "today"] as const;
export type RepairDueFilter = (typeof REPAIR_DUE_FILTERS)[number];
export const REPAIR_SORTS = ["newest", "oldest", "promised"] as const;
export type RepairSort = (typeof REPAIR_SORTS)[number];

export function isRepairStatus(value: unknown): value is RepairStatus {
  return typeof value === "string" && (REPAIR_STATUSES as readonly string[]).includes(value);
}
