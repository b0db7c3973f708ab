// The device purchase form's rules: the prices and payments, the request body, and
// the summary lines. Pure, so each rule is tested on its own.
import { worstRegistryResult } from "../../domain/devices";
import { digitsOnly, isValidNationalId } from "../../domain/identifiers";
import { formatMoney, optionalDifference, parseMoney } from "../../domain/money";
import { deviceConditionLabels, registryResultLabels } from "../../domain/vocabulary";
import { choiceToPayments, type PaymentChoiceState, type PaymentNow } from "../../ui/payment";
import type { StepState, SummaryLine } from "../../ui/StepForm";
import { deviceChoiceCategory, deviceChoiceLabel, toItemInput, type DeviceChoice, type ItemInput } from "../../models";
import { checkDeviceDetails, type DeviceDetailsInput, type EdevletEntry, type PurchaseDetails } from "./deviceDetails";
import { purchaseTexts as T } from "./texts";

export interface PriceInput {
  buy: string;
  list: string;
  min: string;
  payment: PaymentChoiceState;
}

export type PriceField = "buy" | "list" | "min" | "payment";
export type PriceErrors = Partial<Record<PriceField, string>>;

export interface CheckedPrices {
  price: number;
  listPrice?: number;
  minPrice?: number;
  payments: PaymentNow[];
}

const positive = (text: string) => {
  const amount = parseMoney(text);
  return amount !== null && amount > 0 ? amount : null;
};

export function checkPurchasePrices(input: PriceInput): { errors: PriceErrors } | CheckedPrices {
  const errors: PriceErrors = {};
  const price = positive(input.buy);
  if (price === null) errors.buy = T.badAmount;
  const optional = (text: string, field: "list" | "min") => {
    if (text.trim() === "") return undefined;
    const amount = parseMoney(text);
    if (amount === null) errors[field] = T.badAmount;
    return amount ?? undefined;
  };
  const listPrice = optional(input.list, "list");
  const minPrice = optional(input.min, "min");
  const payments = price === null ? [] : choiceToPayments(input.payment, price);
  if (payments === null) errors.payment = T.badAmount;
  else if (price !== null) {
    const paid = payments.reduce((sum, p) => sum + p.amount, 0);
    if (paid > price) errors.payment = T.overpaidStart + formatMoney(paid - price) + T.overpaidEnd;
  }
  if (Object.keys(errors).length > 0 || price === null || payments === null) return { errors };
  return {
    price,
    ...(listPrice !== undefined ? { listPrice } : {}),
    ...(minPrice !== undefined ? { minPrice } : {}),
    payments,
  };
}

/** The typed national ID: none, a valid 11-digit one, or invalid. */
export function readNationalId(text: string): { valid: string | null; invalid: boolean } {
  const digits = digitsOnly(text);
  if (digits === "") return { valid: null, invalid: false };
  return isValidNationalId(digits) ? { valid: digits, invalid: false } : { valid: null, invalid: true };
}

export interface PurchaseBody {
  item: ItemInput;
  details: PurchaseDetails;
  price: number;
  payments: PaymentNow[];
  nationalId?: string;
  edevletResult?: EdevletEntry["result"];
  edevletResults?: EdevletEntry[];
}

/** Registry entries of the device's listed IMEIs only: a result never outlives its IMEI. */
export function listedEntries(details: DeviceDetailsInput, imeis: readonly string[]): EdevletEntry[] {
  return imeis.flatMap((imei) => (details.edevlet[imei] ? [details.edevlet[imei]] : []));
}

/** The body without branch and seller; null when a check fails or no model is chosen. */
export function devicePurchaseBody(
  pick: DeviceChoice,
  details: DeviceDetailsInput,
  prices: PriceInput,
  imeis: readonly string[],
  nationalId: string | null,
): PurchaseBody | null {
  const item = toItemInput(pick);
  const category = deviceChoiceCategory(pick);
  if (!item || !category) return null;
  const checkedDetails = checkDeviceDetails(details, category, imeis);
  const checkedPrices = checkPurchasePrices(prices);
  if ("errors" in checkedDetails || "errors" in checkedPrices) return null;
  const entries = listedEntries(details, imeis);
  const worst = worstRegistryResult(entries.map((e) => e.result));
  return {
    item,
    details: {
      ...checkedDetails.details,
      ...(checkedPrices.listPrice !== undefined ? { listPrice: checkedPrices.listPrice } : {}),
      ...(checkedPrices.minPrice !== undefined ? { minPrice: checkedPrices.minPrice } : {}),
    },
    price: checkedPrices.price,
    payments: checkedPrices.payments,
    ...(nationalId ? { nationalId } : {}),
    ...(worst ? { edevletResult: worst } : {}),
    ...(entries.length > 0 ? { edevletResults: entries } : {}),
  };
}

/** The e-Devlet line of the summary. */
export function edevletLine(
  hasDevice: boolean,
  imeis: readonly string[],
  entries: readonly EdevletEntry[],
  pending: boolean,
  stolen: boolean,
): { state: StepState; value?: string } {
  if (!hasDevice) return { state: "todo" };
  if (stolen || entries.some((e) => e.result === "stolen")) return { state: "bad", value: T.stolen };
  if (pending) return { state: "wait", value: T.checking };
  if (imeis.length === 0) return { state: "skip", value: T.noImei };
  if (entries.length < imeis.length) return { state: "warn", value: T.unmarked };
  const worst = worstRegistryResult(entries.map((e) => e.result));
  return { state: worst === "registered" ? "done" : "warn", value: worst ? registryResultLabels[worst] : undefined };
}

export interface SummaryInput {
  sellerName: string | null;
  noSeller: boolean;
  nationalIdInvalid: boolean;
  pick: DeviceChoice;
  knownDeviceName: string | null;
  details: DeviceDetailsInput;
  imeis: readonly string[];
  pending: boolean;
  /** A listed IMEI shows as stolen or lost, by its entry or by its lookup's text. */
  stolen: boolean;
  buy: string;
}

export function purchaseSummaryLines(input: SummaryInput): SummaryLine[] {
  const { details } = input;
  const hasDevice = deviceChoiceCategory(input.pick) !== null;
  const grade = details.kind === "new" ? "new" : details.condition;
  const gradeFits = details.kind !== null && grade !== null && (grade !== "new" || details.kind === "new");
  const buy = positive(input.buy);
  const edevlet = edevletLine(hasDevice, input.imeis, listedEntries(details, input.imeis), input.pending, input.stolen);
  const deviceName =
    input.pick.kind === "existing" ? (input.knownDeviceName ?? input.pick.device) : deviceChoiceLabel(input.pick);
  return [
    {
      id: "step-seller",
      label: T.seller,
      value: input.noSeller ? T.withoutSeller : (input.sellerName ?? undefined),
      state: input.nationalIdInvalid ? "bad" : input.sellerName || input.noSeller ? "done" : "todo",
    },
    {
      id: "step-device",
      label: T.device,
      value: hasDevice ? deviceName : undefined,
      state: hasDevice ? "done" : "todo",
    },
    { id: "step-edevlet", label: T.edevlet, value: edevlet.value, state: edevlet.state },
    {
      id: "step-details",
      label: T.detailsLine,
      value:
        gradeFits && grade
          ? (details.kind === "refurbished" ? T.refurbishedPrefix : "") + deviceConditionLabels[grade]
          : undefined,
      state: gradeFits ? "done" : "todo",
    },
    {
      id: "step-price",
      label: T.buyPrice,
      value: buy !== null ? formatMoney(buy) : undefined,
      state: buy !== null ? "done" : "todo",
    },
  ];
}

/** List price less buy price, when both read. */
export function estimatedProfit(buy: string, list: string): number | null {
  return optionalDifference(parseMoney(buy), parseMoney(list));
}

/** "Eksik: …" of the lines still to do, the e-Devlet line aside. */
export function missingNote(lines: readonly SummaryLine[]): string | null {
  const todo = lines
    .filter((l) => l.state === "todo" && l.id !== "step-edevlet")
    .map((l) => (typeof l.label === "string" ? l.label : ""));
  return todo.length > 0 ? T.missing + todo.join(", ") : null;
}
