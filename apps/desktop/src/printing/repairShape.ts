// The fields of a repair that the printed documents read.
import { repairFaultLabels, type LabelData } from "./zpl";

export interface PrintableRepair {
  id: string;
  ticketNo: number;
  createdAt: string;
  contact: { name: string; phone?: string | null };
  device: string;
  identifiers: readonly { kind: string; value: string }[];
  faults: readonly string[];
  faultNote?: string | null;
  accessories: readonly string[];
  preexistingDamage?: string | null;
  estimate?: number | null;
  estimateMax?: number | null;
  promisedAt?: string | null;
  promisedUntil?: string | null;
  promisedAllDay?: boolean | null;
  trackCode: string;
}

export function labelDataOf(repair: PrintableRepair, shopName: string): LabelData {
  return {
    repairId: repair.id,
    ticketNo: repair.ticketNo,
    createdAt: repair.createdAt,
    customer: repair.contact.name,
    device: repair.device,
    faults: repairFaultLabels(repair.faults),
    shopName,
  };
}
