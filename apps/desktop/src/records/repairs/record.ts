// The repair ticket as the screens read it, the status road every repair screen
// follows, and the data a repair label is printed from. Answers are checked with
// these schemas, so a malformed answer fails at the call and never deep in a screen.
import { z } from "../../domain/zod";
import type { BadgeTone } from "../../ui/pieces";
import {
  ACCESSORY_CODES,
  DEVICE_CATEGORIES,
  FAULT_CODES,
  PASSCODE_KINDS,
  PAYMENT_METHODS,
  REPAIR_STATUSES,
  accessoryLabel,
  faultLabels,
  type AccessoryCode,
  type FaultCode,
  type RepairStatus,
} from "../../domain/vocabulary";

// Answer schemas -------------------------------------------------------------------

const id = z.string().min(1);
const instant = z.string().min(1);
const amount = z.number().int();
const nullableText = z
  .string()
  .nullable()
  .optional()
  .transform((value) => value ?? null);
const nullableInstant = instant
  .nullable()
  .optional()
  .transform((value) => value ?? null);
const nullableAmount = amount
  .nullable()
  .optional()
  .transform((value) => value ?? null);

export const repairPartSchema = z.object({
  id,
  name: z.string(),
  qty: z.number().int().min(1),
  unitCost: nullableAmount,
});

export const repairEventSchema = z.object({
  id,
  toStatus: z.enum(REPAIR_STATUSES),
  note: nullableText,
  by: z.string(),
  createdAt: instant,
});

export const paymentSchema = z.object({
  id,
  amount: amount.min(1),
  method: z.enum(PAYMENT_METHODS),
  direction: z.enum(["in", "out"]),
  by: z.string(),
  createdAt: instant,
  voidedAt: nullableInstant,
});

export const repairSchema = z.object({
  id,
  ticketNo: z.number().int(),
  branchId: id,
  status: z.enum(REPAIR_STATUSES),
  createdAt: instant,
  contact: z.object({ id, name: z.string(), phone: nullableText }),
  device: z.string(),
  category: z.enum(DEVICE_CATEGORIES),
  identifiers: z.array(z.object({ kind: z.enum(["imei", "serial"]), value: z.string() })),
  faults: z.array(z.string()),
  faultNote: nullableText,
  accessories: z.array(z.string()),
  preexistingDamage: nullableText,
  hasPasscode: z.boolean(),
  passcodeKind: z
    .enum(PASSCODE_KINDS)
    .nullable()
    .optional()
    .transform((value) => value ?? null),
  promisedAt: nullableInstant,
  promisedUntil: nullableInstant,
  promisedAllDay: z.boolean(),
  estimate: nullableAmount,
  estimateMax: nullableAmount,
  approvedPrice: nullableAmount,
  finalPrice: nullableAmount,
  paid: amount,
  deliveredAt: nullableInstant,
  warrantyDays: z
    .number()
    .int()
    .nullable()
    .optional()
    .transform((value) => value ?? null),
  warrantyUntil: z
    .string()
    .nullable()
    .optional()
    .transform((value) => value ?? null),
  warrantyOfTicketNo: z
    .number()
    .int()
    .nullable()
    .optional()
    .transform((value) => value ?? null),
  trackCode: z.string(),
  parts: z.array(repairPartSchema),
  payments: z.array(paymentSchema),
  events: z.array(repairEventSchema),
});

export const repairListItemSchema = z.object({
  id,
  ticketNo: z.number().int(),
  device: z.string(),
  contactName: z.string(),
  faults: z.array(z.string()),
  status: z.enum(REPAIR_STATUSES),
  promisedAt: nullableInstant,
  promisedUntil: nullableInstant,
  promisedAllDay: z.boolean(),
  deliveredAt: nullableInstant,
  branchId: id,
});

export const repairListPageSchema = z.object({
  repairs: z.array(repairListItemSchema),
  counts: z
    .record(z.string(), z.number().int())
    .optional()
    .transform((value) => value ?? {}),
  next: z.number().int().nullable().optional(),
});

export type Repair = z.output<typeof repairSchema>;
export type RepairPart = z.output<typeof repairPartSchema>;
export type RepairEvent = z.output<typeof repairEventSchema>;
export type Payment = z.output<typeof paymentSchema>;
export type RepairListItem = z.output<typeof repairListItemSchema>;
export type RepairListPage = z.output<typeof repairListPageSchema>;

// Status road ---------------------------------------------------------------------

export type RoadPlace = "main" | "waiting" | "returned";

export interface StatusStep {
  /** The status the shortcut moves to; "deliver" opens the delivery instead. */
  to: RepairStatus | "deliver";
  label: string;
  /** The move asks for the quoted price first. */
  asksPrice?: boolean;
  /** The move is confirmed before it is made. */
  confirm?: boolean;
}

export interface StatusRoadEntry {
  tone: BadgeTone;
  rank: number;
  place: RoadPlace;
  /** Position on the main road, 1 to 5; none for the side states. */
  mainPosition: number | null;
  steps: readonly StatusStep[];
}

export const STATUS_ROAD: Record<RepairStatus, StatusRoadEntry> = {
  received: {
    tone: "gray",
    rank: 0,
    place: "main",
    mainPosition: 1,
    steps: [{ to: "diagnosing", label: "İncelemeye al" }],
  },
  diagnosing: {
    tone: "blue",
    rank: 1,
    place: "main",
    mainPosition: 2,
    steps: [{ to: "awaiting_approval", label: "Onaya gönder", asksPrice: true }],
  },
  awaiting_approval: {
    tone: "orange",
    rank: 1.5,
    place: "waiting",
    mainPosition: null,
    steps: [
      { to: "in_repair", label: "Onaylandı" },
      { to: "returned_unrepaired", label: "Onaylanmadı", confirm: true },
    ],
  },
  awaiting_parts: {
    tone: "orange",
    rank: 1.5,
    place: "waiting",
    mainPosition: null,
    steps: [{ to: "in_repair", label: "Parça geldi, tamire başla" }],
  },
  in_repair: {
    tone: "blue",
    rank: 2,
    place: "main",
    mainPosition: 3,
    steps: [{ to: "ready", label: "Tamir bitti, hazır" }],
  },
  ready: { tone: "green", rank: 3, place: "main", mainPosition: 4, steps: [{ to: "deliver", label: "Teslim et" }] },
  delivered: { tone: "gray", rank: 4, place: "main", mainPosition: 5, steps: [] },
  returned_unrepaired: {
    tone: "red",
    rank: 1.5,
    place: "returned",
    mainPosition: null,
    steps: [{ to: "deliver", label: "Cihazı iade et" }],
  },
};

export const MAIN_ROAD: readonly RepairStatus[] = ["received", "diagnosing", "in_repair", "ready", "delivered"];

/** A ticket is closed once the device has left the shop, repaired or not. */
export function isClosed(repair: { deliveredAt?: string | null }): boolean {
  return Boolean(repair.deliveredAt);
}

/** The next steps offered for a repair; a closed one offers none. */
export function nextSteps(repair: Pick<Repair, "status" | "deliveredAt">): readonly StatusStep[] {
  return isClosed(repair) ? [] : STATUS_ROAD[repair.status].steps;
}

// Faults and accessories --------------------------------------------------------------

export function isFaultCode(value: string): value is FaultCode {
  return (FAULT_CODES as readonly string[]).includes(value);
}

export function isAccessoryCode(value: string): value is AccessoryCode {
  return (ACCESSORY_CODES as readonly string[]).includes(value);
}

/** A catalogue fault by its label; a custom fault text as it stands. */
export function faultLabel(value: string): string {
  return isFaultCode(value) ? faultLabels[value] : value;
}

export { accessoryLabel };

/** "<first fault> +N" for a list row; empty without faults. */
export function faultSummary(faults: readonly string[]): string {
  if (faults.length === 0) return "";
  const first = faultLabel(faults[0]);
  return faults.length > 1 ? `${first} +${faults.length - 1}` : first;
}

// Label data ------------------------------------------------------------------------

/** What every repair label and service form is printed from. */
export interface RepairLabelData {
  repairId: string;
  ticketNo: number;
  createdAt: string;
  customer: string;
  device: string;
  faults: string[];
  shopName: string;
}

export function repairLabelData(
  repair: Pick<Repair, "id" | "ticketNo" | "createdAt" | "contact" | "device" | "faults">,
  shopName: string,
): RepairLabelData {
  return {
    repairId: repair.id,
    ticketNo: repair.ticketNo,
    createdAt: repair.createdAt,
    customer: repair.contact.name,
    device: repair.device,
    faults: repair.faults.map(faultLabel),
    shopName,
  };
}
