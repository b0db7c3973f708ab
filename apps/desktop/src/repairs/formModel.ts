// The intake form shared by the new and the edit screens, as plain data: its
// checks, the request bodies it gives and the summary lines beside the steps.
import { amountToInput, formatMoney, parseMoney } from "../domain/money";
import { SharedSchemas } from "../domain/schemas";
import {
  FAULTS_BY_CATEGORY,
  PASSCODE_KINDS_BY_CATEGORY,
  faultLabels,
  type AccessoryCode,
  type DeviceCategory,
  type FaultCode,
  type PasscodeKind,
} from "../domain/vocabulary";
import type { StepState } from "../ui/StepForm";
import { deviceChoiceCategory, toItemInput, type DeviceChoice } from "../models";
import type { CreateRepairBody, PasscodeBody, RepairFieldsBody, UpdateRepairBody } from "./api";
import { isAccessoryCode, isClosed, isFaultCode, type Repair } from "../records/repairs/record";
import { formTexts } from "./texts";

export interface PasscodeInput {
  kind: PasscodeKind;
  value: string;
}

export interface RepairForm {
  faults: FaultCode[];
  customFaults: string[];
  faultNote: string;
  accessories: AccessoryCode[];
  customAccessories: string[];
  damage: string;
  passcode: PasscodeInput | null;
  /** UTC instants. */
  promisedAt: string | null;
  promisedUntil: string | null;
  deliveryRange: boolean;
  promisedAllDay: boolean;
  estimate: string;
  estimateMax: string;
  range: boolean;
}

export const emptyRepairForm: RepairForm = {
  faults: [],
  customFaults: [],
  faultNote: "",
  accessories: [],
  customAccessories: [],
  damage: "",
  passcode: null,
  promisedAt: null,
  promisedUntil: null,
  deliveryRange: false,
  promisedAllDay: true,
  estimate: "",
  estimateMax: "",
  range: false,
};

export interface HandoverForm {
  finalText: string;
  warrantyText: string;
}

export interface RepairFormCheck {
  faults: boolean;
  range: boolean;
  delivery: boolean;
  lock: boolean;
}

export interface HandoverCheck {
  finalPrice: boolean;
  warranty: boolean;
}

// Money texts -----------------------------------------------------------------------------

/**
 * A stored amount as the text its field starts with. An amount of 0 reads "0", not
 * empty: an empty field means "no amount", and an edit would clear a stored 0.
 */
export function moneyText(amount: number | null | undefined): string {
  if (amount === 0) return "0";
  return amountToInput(amount);
}

const readAmount = (text: string): number | null => (text.trim() === "" ? null : parseMoney(text));

// The lock --------------------------------------------------------------------------------

/** The lock a body carries: a typed value of a kind the category allows; else none. */
export function lockToSend(category: DeviceCategory, form: Pick<RepairForm, "passcode">): PasscodeBody | null {
  const lock = form.passcode;
  if (!lock || lock.value === "" || !PASSCODE_KINDS_BY_CATEGORY[category].includes(lock.kind)) return null;
  return { kind: lock.kind, value: lock.value };
}

export function isLockValid(lock: PasscodeBody): boolean {
  return SharedSchemas.passcodeSchema.safeParse(lock).success;
}

// Checks ------------------------------------------------------------------------------------

const categoryFaults = (category: DeviceCategory, faults: readonly FaultCode[]) =>
  faults.filter((fault) => FAULTS_BY_CATEGORY[category].includes(fault));

export function checkRepairForm(category: DeviceCategory, form: RepairForm): RepairFormCheck {
  const low = readAmount(form.estimate);
  const high = readAmount(form.estimateMax);
  const start = form.promisedAt ? Date.parse(form.promisedAt) : null;
  const end = form.promisedUntil ? Date.parse(form.promisedUntil) : null;
  const lock = lockToSend(category, form);
  return {
    faults:
      categoryFaults(category, form.faults).length === 0 &&
      form.customFaults.length === 0 &&
      form.faultNote.trim() === "",
    range: form.range && (low === null || high === null || high < low),
    delivery: form.deliveryRange && (start === null || end === null || end < start),
    lock: lock !== null && !isLockValid(lock),
  };
}

export const anyFailed = (check: RepairFormCheck | HandoverCheck): boolean => Object.values(check).some(Boolean);

// Bodies ------------------------------------------------------------------------------------

export function repairFormFields(category: DeviceCategory, form: RepairForm): RepairFieldsBody {
  const fields: RepairFieldsBody = {
    faults: categoryFaults(category, form.faults),
    customFaults: [...form.customFaults],
    accessories: [...form.accessories],
    customAccessories: [...form.customAccessories],
    promisedAllDay: form.promisedAllDay,
  };
  const note = form.faultNote.trim();
  if (note) fields.faultNote = note;
  const damage = form.damage.trim();
  if (damage) fields.preexistingDamage = damage;
  const lock = lockToSend(category, form);
  if (lock) fields.passcode = lock;
  if (form.promisedAt) fields.promisedAt = form.promisedAt;
  if (form.deliveryRange && form.promisedUntil) fields.promisedUntil = form.promisedUntil;
  const estimate = readAmount(form.estimate);
  if (estimate !== null) fields.estimate = estimate;
  if (form.range) {
    const high = readAmount(form.estimateMax);
    if (high !== null) fields.estimateMax = high;
  }
  return fields;
}

export function createRepairBody(
  branchId: string,
  contactId: string,
  choice: DeviceChoice,
  form: RepairForm,
  covered: boolean,
): CreateRepairBody | null {
  const category = deviceChoiceCategory(choice);
  const item = toItemInput(choice);
  if (!category || !item) return null;
  const body: CreateRepairBody = { branchId, contactId, item, ...repairFormFields(category, form) };
  if (covered && choice.kind === "existing" && choice.warranty) body.warrantyOfRepairId = choice.warranty.repairId;
  return body;
}

export function repairFormFromRecord(repair: Repair): RepairForm {
  return {
    faults: repair.faults.filter(isFaultCode),
    customFaults: repair.faults.filter((entry) => !isFaultCode(entry)),
    faultNote: repair.faultNote ?? "",
    accessories: repair.accessories.filter(isAccessoryCode),
    customAccessories: repair.accessories.filter((entry) => !isAccessoryCode(entry)),
    damage: repair.preexistingDamage ?? "",
    passcode: repair.hasPasscode ? { kind: repair.passcodeKind ?? "password", value: "" } : null,
    promisedAt: repair.promisedAt,
    promisedUntil: repair.promisedUntil,
    deliveryRange: repair.promisedUntil !== null,
    promisedAllDay: repair.promisedAllDay,
    estimate: moneyText(repair.estimate),
    estimateMax: moneyText(repair.estimateMax),
    range: repair.estimateMax !== null,
  };
}

export function handoverFromRecord(repair: Repair): HandoverForm {
  return {
    finalText: moneyText(repair.finalPrice),
    warrantyText: repair.warrantyDays === null ? "0" : String(repair.warrantyDays),
  };
}

/** The final price as typed; an empty field is 0. */
const finalPriceOf = (handover: HandoverForm): number | null =>
  parseMoney(handover.finalText.trim() === "" ? "0" : handover.finalText);

export function checkHandover(repair: Repair, handover: HandoverForm): HandoverCheck {
  const days = handover.warrantyText.trim();
  return {
    finalPrice: isClosed(repair) && finalPriceOf(handover) === null,
    warranty: repair.status === "delivered" && (!/^\d+$/.test(days) || Number(days) > 730),
  };
}

export interface RepairEdit {
  form: RepairForm;
  contactId: string;
  /** None while the stored device stays. */
  choice: DeviceChoice | null;
  handover: HandoverForm;
}

export function updateRepairBody(
  repair: Repair,
  { form, contactId, choice, handover }: RepairEdit,
): UpdateRepairBody | null {
  const item = choice ? toItemInput(choice) : null;
  const category = choice ? deviceChoiceCategory(choice) : repair.category;
  if ((choice && !item) || !category) return null;

  const { passcode: lock, ...fields } = repairFormFields(category, form);
  const body: UpdateRepairBody = fields;

  // An emptied field clears what is stored: leaving it out would keep the old value.
  if (repair.faultNote !== null && fields.faultNote === undefined) body.faultNote = null;
  if (repair.preexistingDamage !== null && fields.preexistingDamage === undefined) body.preexistingDamage = null;
  if (repair.promisedAt !== null && form.promisedAt === null) body.promisedAt = null;
  if (repair.promisedUntil !== null && fields.promisedUntil === undefined) body.promisedUntil = null;
  if (repair.estimate !== null && form.estimate.trim() === "") body.estimate = null;
  if (repair.estimateMax !== null && (!form.range || form.estimateMax.trim() === "")) body.estimateMax = null;

  if (contactId !== repair.contact.id) body.contactId = contactId;
  if (choice && item) body.item = item;
  if (isClosed(repair)) {
    const finalPrice = finalPriceOf(handover);
    if (finalPrice !== null) {
      body.finalPrice = finalPrice;
      if (repair.status === "delivered") body.warrantyDays = Number(handover.warrantyText.trim());
    }
  }
  const keepStoredLock = !lock && form.passcode !== null && form.passcode.value === "" && repair.hasPasscode;
  if (!keepStoredLock) body.passcode = lock ?? null;
  return body;
}

// Summary ------------------------------------------------------------------------------------

export interface RepairSummaryLine {
  id: string;
  label: string;
  value: string;
  state: StepState;
}

const localDayFormat = new Intl.DateTimeFormat("tr-TR", { weekday: "short", day: "numeric", month: "short" });

function localParts(date: Date): Record<string, string> {
  const parts: Record<string, string> = {};
  for (const part of localDayFormat.formatToParts(date)) parts[part.type] = part.value;
  return parts;
}

/** "Pzt 6 Oca" on the computer's own calendar. */
export function shortLocalDay(instant: string): string {
  const { weekday, day, month } = localParts(new Date(instant));
  return `${weekday} ${day} ${month}`;
}

export function localClock(instant: string): string {
  const date = new Date(instant);
  return `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;
}

export function promiseSummary(
  form: Pick<RepairForm, "promisedAt" | "promisedUntil" | "promisedAllDay" | "deliveryRange">,
): string | null {
  if (!form.promisedAt) return null;
  let text = shortLocalDay(form.promisedAt);
  if (!form.promisedAllDay) text += ` ${localClock(form.promisedAt)}`;
  if (form.deliveryRange && form.promisedUntil) text += ` – ${shortLocalDay(form.promisedUntil)}`;
  return text;
}

function priceSummary(form: RepairForm): string | null {
  const low = readAmount(form.estimate);
  if (low === null) return null;
  const high = form.range ? readAmount(form.estimateMax) : null;
  return high === null ? formatMoney(low) : `${formatMoney(low)} – ${formatMoney(high)}`;
}

function faultsSummary(category: DeviceCategory | null, form: RepairForm): string {
  const chosen = category ? categoryFaults(category, form.faults).map((fault) => faultLabels[fault]) : [];
  const all = [...chosen, ...form.customFaults];
  return all.length > 2 ? formTexts.faultCount(all.length) : all.join(", ");
}

export function repairSummaryLines(
  customerName: string | null | undefined,
  deviceText: string | null | undefined,
  category: DeviceCategory | null,
  form: RepairForm,
): RepairSummaryLine[] {
  const labels = formTexts.summaryLines;
  const promise = promiseSummary(form);
  const price = priceSummary(form);
  return [
    { id: "step-customer", label: labels.customer, value: customerName ?? "", state: customerName ? "done" : "todo" },
    { id: "step-device", label: labels.device, value: deviceText ?? "", state: deviceText ? "done" : "todo" },
    {
      id: "step-faults",
      label: labels.faults,
      value: faultsSummary(category, form),
      state: !category || checkRepairForm(category, form).faults ? "todo" : "done",
    },
    { id: "step-terms", label: labels.terms, value: promise ?? "", state: promise ? "done" : "skip" },
    { id: "step-terms#price", label: labels.price, value: price ?? "", state: price ? "done" : "skip" },
  ];
}

/** Whether the form differs from another (the unsaved-input guard). */
export function sameForm(a: RepairForm, b: RepairForm): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}
