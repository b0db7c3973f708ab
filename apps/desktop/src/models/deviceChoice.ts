// The device a repair or purchase concerns, as the device picker holds it, and the
// readings of typed identifiers: nothing that fails the identifier rules ever
// reaches a choice.
import { digitsOnly, isValidImei, normalizeSerial } from "../domain/identifiers";
import type { DeviceCategory } from "../domain/vocabulary";
import type { DeviceModel, DeviceSummary, DeviceWarranty } from "./api";
import { pickerTexts } from "./texts";

export interface DeviceIdentifier {
  kind: "imei" | "serial";
  value: string;
}

export interface NewDeviceChoice {
  kind: "new";
  model: DeviceModel | null;
  storageGb?: number;
  color: string;
  identifiers: DeviceIdentifier[];
}

export interface ExistingDeviceChoice {
  kind: "existing";
  itemId: string;
  device: string;
  category: DeviceCategory;
  warranty: DeviceWarranty;
}

export type DeviceChoice = NewDeviceChoice | ExistingDeviceChoice;

export const emptyDeviceChoice: DeviceChoice = { kind: "new", model: null, color: "", identifiers: [] };

/** The new choice a picked model gives: its first storage option, no colour, no identifiers. */
export function choiceOfModel(model: DeviceModel): NewDeviceChoice {
  const choice: NewDeviceChoice = { kind: "new", model, color: "", identifiers: [] };
  if (model.storageOptions.length > 0) choice.storageGb = model.storageOptions[0];
  return choice;
}

export function choiceOfDevice(
  device: Pick<DeviceSummary, "id" | "device" | "category" | "warranty">,
): ExistingDeviceChoice {
  return {
    kind: "existing",
    itemId: device.id,
    device: device.device,
    category: device.category,
    warranty: device.warranty ?? null,
  };
}

/** The request's `item` field: an existing device, or a new one described by its model. */
export type ItemInput =
  | { itemId: string }
  | {
      modelId: string;
      category: DeviceCategory;
      attributes: { storageGb?: number; color?: string };
      identifiers: DeviceIdentifier[];
    };

/** null while no model is chosen: the calling form cannot be sent. */
export function toItemInput(choice: DeviceChoice): ItemInput | null {
  if (choice.kind === "existing") return { itemId: choice.itemId };
  if (!choice.model) return null;
  const attributes: { storageGb?: number; color?: string } = {};
  if (choice.storageGb !== undefined) attributes.storageGb = choice.storageGb;
  const color = choice.color.trim();
  if (color) attributes.color = color;
  return {
    modelId: choice.model.id,
    category: choice.model.category,
    attributes,
    identifiers: choice.identifiers.map((i) => ({ ...i })),
  };
}

export function deviceChoiceCategory(choice: DeviceChoice): DeviceCategory | null {
  if (choice.kind === "existing") return choice.category;
  return choice.model?.category ?? null;
}

/** The device's name, or brand and model · storage in GB · colour. */
export function deviceChoiceLabel(choice: DeviceChoice): string {
  if (choice.kind === "existing") return choice.device;
  const parts = [
    choice.model ? `${choice.model.brand} ${choice.model.name}` : "",
    choice.storageGb !== undefined ? `${choice.storageGb}${pickerTexts.gb}` : "",
    choice.color.trim(),
  ];
  return parts.filter(Boolean).join(" · ");
}

const sizeFormat = new Intl.NumberFormat("tr-TR", { maximumFractionDigits: 2 });

/** GB below 1024, TB from 1024 on. */
export function storageLabel(gb: number): string {
  return gb < 1024 ? `${gb}${pickerTexts.gb}` : `${sizeFormat.format(gb / 1024)}${pickerTexts.tb}`;
}

// --- identifier readings -------------------------------------------------------

/** A field's text as an identifier of its kind, or null when blank or failing the rules. */
export function readIdentifier(kind: DeviceIdentifier["kind"], text: string): DeviceIdentifier | null {
  if (text.trim() === "") return null;
  if (kind === "imei") {
    const digits = digitsOnly(text);
    return isValidImei(digits) ? { kind, value: digits } : null;
  }
  const serial = normalizeSerial(text);
  return serial.length >= 3 && serial.length <= 40 ? { kind, value: serial } : null;
}

export const sameIdentifier = (a: DeviceIdentifier | null, b: DeviceIdentifier | null) =>
  a !== null && b !== null && a.kind === b.kind && a.value === b.value;

/** The readings of IMEI 1, IMEI 2 and the serial, in this order, the later of two equal ones dropped. */
export function identifierReadings(readings: readonly (DeviceIdentifier | null)[]): DeviceIdentifier[] {
  const list: DeviceIdentifier[] = [];
  for (const reading of readings) {
    if (reading && !list.some((taken) => sameIdentifier(taken, reading))) list.push(reading);
  }
  return list;
}

/**
 * The message under an identifier field. While typing: IMEI 2 equal to IMEI 1,
 * an IMEI of 15 digits or more that does not read, a serial over 40 characters.
 * Once the field is left (`left`), any text that reads as no identifier shows
 * its kind's message, so nothing is dropped without a word.
 */
export function identifierMessage(
  kind: DeviceIdentifier["kind"],
  text: string,
  left: boolean,
  other?: string,
): string | null {
  if (text.trim() === "") return null;
  const reading = readIdentifier(kind, text);
  if (kind === "imei") {
    if (reading && other !== undefined && sameIdentifier(reading, readIdentifier("imei", other)))
      return pickerTexts.sameImei;
    if (reading) return null;
    return digitsOnly(text).length >= 15 || left ? pickerTexts.badImei : null;
  }
  if (reading) return null;
  return text.trim().length > 40 || left ? pickerTexts.badSerial : null;
}
