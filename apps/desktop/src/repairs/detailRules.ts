// The repair pane's rules as plain functions: the road's node states, what a
// delivery takes or gives back, the customer message's fields and payment lines.
import { promisedWindow, shortDate } from "../domain/dates";
import { formatMoney, parseMoney } from "../domain/money";
import { repairPrice, trackingLink, type CustomerMessageFields } from "../domain/repairs";
import { paymentMethodLabels, type DeliveryOutcome, type PaymentMethod, type RepairStatus } from "../domain/vocabulary";
import { choiceToPayments, type PaymentChoiceState, type PaymentNow } from "../ui/payment";
import { MAIN_ROAD, STATUS_ROAD, type Payment, type Repair } from "../records/repairs/record";

// The road ----------------------------------------------------------------------------

export type NodeState = "past" | "current" | "skipped" | "future";

export interface RoadNode {
  status: RepairStatus;
  state: NodeState;
  /** The link before the node is lit (none before the first). */
  litBefore: boolean;
  /** The link before the node carries a pause mark. */
  pausedBefore: boolean;
}

export function mainRoad(status: RepairStatus, closed: boolean): RoadNode[] {
  const rank = STATUS_ROAD[status].rank;
  return MAIN_ROAD.map((node, k) => {
    let state: NodeState;
    if (node === "delivered" && closed && status === "delivered") state = "current";
    else if ((node === "delivered" && closed) || k < rank) state = "past";
    else if (node === status) state = "current";
    else if (status === "returned_unrepaired" && node !== "delivered") state = "skipped";
    else state = "future";
    return {
      status: node,
      state,
      litBefore: k > 0 && (k <= rank || (node === "delivered" && closed)),
      pausedBefore: node === "in_repair" && (status === "awaiting_approval" || status === "awaiting_parts"),
    };
  });
}

export const SIDE_ROAD: readonly RepairStatus[] = ["awaiting_approval", "awaiting_parts", "returned_unrepaired"];

export function sideRoad(status: RepairStatus): { status: RepairStatus; state: NodeState }[] {
  return SIDE_ROAD.map((node) => ({ status: node, state: node === status ? "current" : "future" }));
}

/** The quick step's target: the next status on the road, where there is one. */
export function nextTarget(status: RepairStatus): RepairStatus | null {
  const targets: Partial<Record<RepairStatus, RepairStatus>> = {
    received: "diagnosing",
    diagnosing: "awaiting_approval",
    awaiting_parts: "in_repair",
    in_repair: "ready",
  };
  return targets[status] ?? null;
}

// Delivery ------------------------------------------------------------------------------

export interface DeliveryInput {
  paid: number;
  outcome: DeliveryOutcome;
  finalText: string;
  warrantyText: string;
  choice: PaymentChoiceState;
  overpayment: "refund" | "keep";
  refundMethod: PaymentMethod;
}

export interface DeliveryValues {
  final: number | null;
  owed: number;
  payments: PaymentNow[] | null;
  refund: number;
  credit: number;
  tooMuch: boolean;
  warrantyError: boolean;
  canSubmit: boolean;
  /** What the delivery sends, direction included. */
  sent: { amount: number; method: PaymentMethod; direction: "in" | "out" }[];
}

export function deliveryValues(input: DeliveryInput): DeliveryValues {
  const final = parseMoney(input.finalText.trim() === "" ? "0" : input.finalText);
  const owed = final === null ? 0 : Math.max(0, final - input.paid);
  const payments = choiceToPayments(input.choice, owed);
  const refund = input.paid > (final ?? 0) ? input.paid - (final ?? 0) : 0;
  const paying = (payments ?? []).reduce((sum, payment) => sum + payment.amount, 0);
  const credit = refund > 0 ? 0 : (final ?? 0) - input.paid - paying;
  const tooMuch = credit < 0;
  const days = input.warrantyText.trim();
  const warrantyError = input.outcome === "repaired" && (!/^\d+$/.test(days) || Number(days) > 730);
  const canSubmit = final !== null && !tooMuch && !warrantyError && payments !== null;
  let sent: DeliveryValues["sent"] = [];
  if (refund > 0) {
    if (input.overpayment === "refund") sent = [{ amount: refund, method: input.refundMethod, direction: "out" }];
  } else {
    sent = (payments ?? []).map((payment) => ({ ...payment, direction: "in" as const }));
  }
  return { final, owed, payments, refund, credit, tooMuch, warrantyError, canSubmit, sent };
}

/** The final price a delivery starts with for an outcome, in kuruş. */
export function defaultFinalPrice(
  repair: Pick<Repair, "approvedPrice" | "estimate">,
  outcome: DeliveryOutcome,
): number {
  return outcome === "repaired" ? (repair.approvedPrice ?? repair.estimate ?? 0) : 0;
}

// Customer message --------------------------------------------------------------------------

export function messageFields(repair: Repair, shopName: string, pickupDays: number): CustomerMessageFields {
  const price = repairPrice(repair);
  const due = price === null ? null : repair.status === "ready" ? price - repair.paid : price;
  const fields: CustomerMessageFields = {
    name: repair.contact.name,
    device: repair.device,
    ticketNo: repair.ticketNo,
    shop: shopName,
    track: trackingLink(repair.trackCode),
    pickupDays,
  };
  if (due !== null && due > 0) fields.price = formatMoney(due);
  if (repair.promisedAt)
    fields.promised = promisedWindow(repair.promisedAt, repair.promisedUntil, repair.promisedAllDay);
  if (repair.warrantyDays !== null) fields.warrantyDays = repair.warrantyDays;
  return fields;
}

// Payment lines ------------------------------------------------------------------------------

export function paymentLine(payment: Payment): { text: string; amount: string } {
  const parts = [
    shortDate(payment.createdAt),
    paymentMethodLabels[payment.method],
    payment.direction === "out" ? "İade" : "",
    payment.by,
    payment.voidedAt ? "İptal edildi" : "",
  ].filter((part) => part !== "");
  const amount = formatMoney(payment.amount);
  return { text: parts.join(" · "), amount: payment.direction === "out" ? `−${amount}` : amount };
}
