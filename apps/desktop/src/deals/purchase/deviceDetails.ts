// What a bought second-hand device is like, as the purchase form takes it: the
// input the details step edits, and the `details` of the purchase body made of it.
import {
  DEFAULT_BOX_CONTENTS,
  type AccessoryCode,
  type DeviceCategory,
  type DeviceCondition,
  type DeviceOrigin,
  type RegistryResult,
} from "../../domain/vocabulary";
import { detailsTexts as T } from "./texts";

export type DeviceKind = "new" | "used" | "refurbished";
export type WearGrade = Exclude<DeviceCondition, "new">;
export type SimUseChoice = "unused" | "unknown" | "date";
export type WarrantyChoice = "none" | "active" | "ended";

/** One IMEI's registry result as the purchase form keeps it. */
export interface EdevletEntry {
  imei: string;
  result: RegistryResult;
  queryId?: string;
  checkedAt?: string;
  statusText?: string;
  model?: string;
}

export interface SimInput {
  use: SimUseChoice;
  since: string | null;
  registeredAt?: string | null;
}

export interface DeviceDetailsInput {
  edevlet: Record<string, EdevletEntry>;
  kind: DeviceKind | null;
  condition: DeviceCondition | null;
  battery: string;
  origin: DeviceOrigin;
  sim: Record<string, SimInput>;
  warranty: WarrantyChoice;
  warrantyEnd: string | null;
  box: string[];
  customBox: string[];
  note: string;
}

export const emptyDeviceDetails = (): DeviceDetailsInput => ({
  edevlet: {},
  kind: null,
  condition: null,
  battery: "",
  origin: "tr",
  sim: {},
  warranty: "none",
  warrantyEnd: null,
  box: [],
  customBox: [],
  note: "",
});

export interface SimUseEntry {
  imei: string;
  since?: string;
  unknown: boolean;
  registered: boolean;
  registeredAt?: string;
}

/** The `details` of a device purchase body (prices are added by the form). */
export interface PurchaseDetails {
  condition: DeviceCondition;
  refurbished: boolean;
  origin: DeviceOrigin;
  simUse?: SimUseEntry[];
  batteryHealth?: number;
  warrantyEnd?: string;
  boxContents?: string[];
  note?: string;
  listPrice?: number;
  minPrice?: number;
}

export type DetailsField = "condition" | "battery" | "sim" | "warranty";
export type DetailsErrors = Partial<Record<DetailsField, string>>;

export const BATTERY_CATEGORIES: readonly DeviceCategory[] = ["phone", "tablet", "smartwatch", "laptop"];

/** The battery field keeps up to three digits; anything above 100 reads 100. */
export function batteryInput(text: string): string {
  const digits = text.replace(/\D/g, "").slice(0, 3);
  return digits !== "" && Number(digits) > 100 ? "100" : digits;
}

/** A new kind: `new` fixes the grade, another kind keeps a grade unless it was `new`. */
export function withKind(input: DeviceDetailsInput, kind: DeviceKind): DeviceDetailsInput {
  if (kind === "new") return { ...input, kind, condition: "new" };
  return { ...input, kind, condition: input.condition === "new" ? null : input.condition };
}

const simOf = (input: DeviceDetailsInput, imei: string): SimInput => input.sim[imei] ?? { use: "unknown", since: null };

export function checkDeviceDetails(
  input: DeviceDetailsInput,
  category: DeviceCategory,
  imeis: readonly string[],
): { errors: DetailsErrors } | { details: PurchaseDetails } {
  const errors: DetailsErrors = {};
  const grade = input.kind === "new" ? "new" : input.condition;
  if (input.kind === null) errors.condition = T.pickState;
  else if (grade === null || (grade === "new" && input.kind !== "new")) errors.condition = T.pickGrade;

  if (input.battery !== "" && !(/^\d{1,3}$/.test(input.battery) && Number(input.battery) <= 100)) {
    errors.battery = T.batteryRange;
  }

  let simUse: SimUseEntry[] | undefined;
  if (input.origin === "abroad") {
    simUse = imeis.map((imei) => {
      const sim = simOf(input, imei);
      if (input.edevlet[imei]?.result === "registered") {
        return {
          imei,
          unknown: false,
          registered: true,
          ...(sim.registeredAt ? { registeredAt: sim.registeredAt } : {}),
        };
      }
      if (sim.use === "date" && !sim.since) errors.sim = T.pickDay;
      return {
        imei,
        ...(sim.use === "date" && sim.since ? { since: sim.since } : {}),
        unknown: sim.use === "unknown",
        registered: false,
      };
    });
  }

  if (input.warranty === "active" && !input.warrantyEnd) errors.warranty = T.warrantyEnd;
  if (Object.keys(errors).length > 0 || grade === null) return { errors };

  const categoryBox = DEFAULT_BOX_CONTENTS[category] as readonly string[];
  const boxContents = [...input.box.filter((code) => categoryBox.includes(code)), ...input.customBox];
  const note = input.note.trim();
  return {
    details: {
      condition: grade,
      refurbished: input.kind === "refurbished",
      origin: input.origin,
      ...(simUse && simUse.length > 0 ? { simUse } : {}),
      ...(input.battery !== "" ? { batteryHealth: Number(input.battery) } : {}),
      ...(input.warranty !== "none" && input.warrantyEnd ? { warrantyEnd: input.warrantyEnd } : {}),
      ...(boxContents.length > 0 ? { boxContents } : {}),
      ...(note !== "" ? { note } : {}),
    },
  };
}

export type { AccessoryCode };
