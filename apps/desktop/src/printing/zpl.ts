// Raw ZPL II labels: the repair label laid out on a 400 × 240 grid and scaled to
// the roll, the test label with its millimetre ruler, and the calibration command.
// Everything here is pure text building.

import { shortDate } from "../domain/dates";
import { repairQrPayload } from "../domain/repairs";
import { faultLabels, type FaultCode } from "../domain/vocabulary";
import type { RepairLabelData } from "../records/repairs/record";
import { fitFieldText } from "./fieldFit";

export interface LabelSetup {
  /** 203 or 300. */
  dpi: number;
  widthMm: number;
  heightMm: number;
  /** "direct" (no ribbon) or "ribbon" (thermal transfer). */
  media: string;
  /** Offset written as ^MD, -30 … 30. */
  darkness: number;
}

export const defaultLabelSetup: LabelSetup = Object.freeze({
  dpi: 203,
  widthMm: 58,
  heightMm: 40,
  media: "direct",
  darkness: 0,
});

/** Makes the printer feed a few labels and measure their length. */
export const CALIBRATE_ZPL = "~JC";

/** Nearest integer, halves up (towards plus infinity). */
export function rnd(x: number): number {
  return Math.floor(x + 0.5);
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

export interface LabelDots {
  dotsPerMm: number;
  width: number;
  height: number;
}

export function labelDots(setup: LabelSetup): LabelDots {
  // Multiplying before dividing keeps exact halves exact.
  return {
    dotsPerMm: setup.dpi / 25.4,
    width: rnd((setup.widthMm * setup.dpi * 10) / 254),
    height: rnd((setup.heightMm * setup.dpi * 10) / 254),
  };
}

/** Fault codes to their Turkish labels; custom fault texts stay as written, in stored order. */
export function repairFaultLabels(faults: readonly string[]): string[] {
  return faults.map((fault) => (Object.hasOwn(faultLabels, fault) ? faultLabels[fault as FaultCode] : fault));
}

const ZPL_SPECIALS = /[\^~_]/g;

/**
 * A field text for "^FH^FD…^FS": line breaks become one blank, and the command
 * characters and the escape character itself are written as _XX, in one pass so
 * that the inserted underscores stay as they are.
 */
export function escapeZpl(text: string): string {
  return text
    .replace(/[\r\n]+/g, " ")
    .replace(ZPL_SPECIALS, (c) => "_" + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, "0"));
}

/** "" for none, the first label alone, or the first label with " +N" for the others. */
export function faultSummary(labels: readonly string[]): string {
  if (labels.length === 0) return "";
  if (labels.length === 1) return labels[0];
  return `${labels[0]} +${labels.length - 1}`;
}

export function zplHeader(setup: LabelSetup): string[] {
  const { width, height } = labelDots(setup);
  return [
    "^XA",
    "^CI28",
    setup.media === "direct" ? "^MTD" : "^MTT",
    "^MD" + clamp(rnd(setup.darkness), -30, 30),
    "^PW" + width,
    "^LL" + height,
    "^LH0,0",
    "^LS0",
    "^LT0",
    "^PON",
    "^PMN",
    "^LRN",
  ];
}

const GRID_WIDTH = 400;
const GRID_HEIGHT = 240;
const SMALLEST_FONT = 12;

/** Grid units to dots for one label size. */
function gridScale(width: number, height: number) {
  // The font scale is the smaller of the two axes; compared as cross products to stay exact.
  const byWidth = width * GRID_HEIGHT <= height * GRID_WIDTH;
  const scaled = (z: number) => (byWidth ? (z * width) / GRID_WIDTH : (z * height) / GRID_HEIGHT);
  return {
    x: (x: number) => rnd((x * width) / GRID_WIDTH),
    y: (y: number) => rnd((y * height) / GRID_HEIGHT),
    font: (z: number) => Math.max(SMALLEST_FONT, rnd(scaled(z))),
    qrMagnification: clamp(rnd(scaled(4)), 2, 10),
  };
}

interface FieldSpec {
  x: number;
  y: number;
  size: number;
  box: number;
  lines: number;
}

const FIELDS = {
  ticket: { x: 158, y: 14, size: 34, box: 130, lines: 1 },
  date: { x: 288, y: 22, size: 20, box: 102, lines: 1 },
  customer: { x: 158, y: 56, size: 24, box: 232, lines: 1 },
  device: { x: 158, y: 86, size: 20, box: 232, lines: 2 },
  faults: { x: 158, y: 136, size: 20, box: 232, lines: 1 },
  shop: { x: 158, y: 206, size: 16, box: 232, lines: 1 },
} satisfies Record<string, FieldSpec>;

export type LabelField = keyof typeof FIELDS;

/** Where each text field of the repair label lies, in dots, for a setup (used by the rendering checks). */
export function labelFieldBoxes(
  setup: LabelSetup,
): Record<LabelField, { x: number; y: number; width: number; font: number; lines: number }> {
  const { width, height } = labelDots(setup);
  const g = gridScale(width, height);
  const boxes = {} as Record<LabelField, { x: number; y: number; width: number; font: number; lines: number }>;
  for (const [name, f] of Object.entries(FIELDS) as [LabelField, FieldSpec][]) {
    boxes[name] = { x: g.x(f.x), y: g.y(f.y), width: g.x(f.box), font: g.font(f.size), lines: f.lines };
  }
  return boxes;
}

export function buildZplLabel(data: RepairLabelData, setup: LabelSetup = defaultLabelSetup): string {
  const { width, height } = labelDots(setup);
  const g = gridScale(width, height);
  const field = (spec: FieldSpec, text: string) => {
    const font = g.font(spec.size);
    const box = g.x(spec.box);
    // ^FB wraps but never cuts: a text longer than its box would print over the next field.
    const fitted = fitFieldText(text, { boxDots: box, font, lines: spec.lines });
    return `^FO${g.x(spec.x)},${g.y(spec.y)}^A0N,${font},${font}^FB${box},${spec.lines},0,L^FH^FD${escapeZpl(fitted)}^FS`;
  };
  const faults = faultSummary(data.faults);
  const lines = [
    ...zplHeader(setup),
    `^FO${g.x(8)},${g.y(34)}^BQN,2,${g.qrMagnification}^FDMA,${repairQrPayload(data.repairId)}^FS`,
    field(FIELDS.ticket, `#${data.ticketNo}`),
    field(FIELDS.date, shortDate(data.createdAt)),
    field(FIELDS.customer, data.customer),
    field(FIELDS.device, data.device),
    ...(data.faults.length > 0 ? [field(FIELDS.faults, faults)] : []),
    field(FIELDS.shop, data.shopName),
    "^XZ",
  ];
  return lines.join("\n");
}

export function zplTestLabel(setup: LabelSetup = defaultLabelSetup): string {
  const { dotsPerMm, width, height } = labelDots(setup);
  const tick = rnd(height / 3);
  const middle = rnd(height / 2);
  const ruler: string[] = [];
  for (let mm = 0; mm <= setup.widthMm; mm += 10) {
    const x = Math.min(width - 2, rnd(mm * dotsPerMm));
    ruler.push(`^FO${x},0^GB2,${tick},2^FS`, `^FO${x + 4},${tick - 22}^A0N,20,20^FD${mm}^FS`);
  }
  const title = escapeZpl(`Tamrel test ${setup.widthMm}×${setup.heightMm} mm`);
  return [
    ...zplHeader(setup),
    `^FO0,0^GB${width},${height},4^FS`,
    ...ruler,
    `^FO0,${middle}^A0N,26,26^FB${width},1,0,C^FH^FD${title}^FS`,
    `^FO0,${middle + 34}^A0N,26,26^FB${width},1,0,C^FDŞĞÜİÖÇ şğüıöç^FS`,
    "^XZ",
  ].join("\n");
}
