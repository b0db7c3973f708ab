// The fields of a repair that the printed documents read.
import type { Repair } from "../records/repairs/record";

export type PrintableRepair = Pick<
  Repair,
  | "id"
  | "ticketNo"
  | "createdAt"
  | "contact"
  | "device"
  | "identifiers"
  | "faults"
  | "faultNote"
  | "accessories"
  | "preexistingDamage"
  | "estimate"
  | "estimateMax"
  | "promisedAt"
  | "promisedUntil"
  | "promisedAllDay"
  | "trackCode"
>;
