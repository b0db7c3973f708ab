// The labels as a printer would draw them: rendered to pictures, their QR read
// back by a real decoder, and long texts shown to stay inside their own boxes.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { inflateSync } from "node:zlib";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { repairQrPayload } from "../domain/repairs";
import { longRepair, ordinaryRepair } from "./printFixtures";
import { repairLabelData, type RepairLabelData } from "../records/repairs/record";
import {
  buildZplLabel,
  defaultLabelSetup,
  labelFieldBoxes,
  zplTestLabel,
  type LabelField,
  type LabelSetup,
} from "./zpl";

type Renderer = { zplToBase64Async(zpl: string, widthMm: number, heightMm: number, dpmm: number): Promise<string> };

let renderer: Renderer;
let scratch = "";
let counter = 0;

// The renderer takes whole dots per millimetre; 203 dpi is 8 of them, 300 dpi 12.
const DPMM: Record<number, number> = { 203: 8, 300: 12 };

interface Picture {
  file: string;
  width: number;
  height: number;
  gray: Buffer;
}

async function render(zpl: string, setup: LabelSetup): Promise<Picture> {
  const dpmm = DPMM[setup.dpi];
  const png = Buffer.from(await renderer.zplToBase64Async(zpl, setup.widthMm, setup.heightMm, dpmm), "base64");
  const file = join(scratch, `label-${counter++}.png`);
  writeFileSync(file, png);
  return { file, ...decodePng(png) };
}

/** The first channel of every pixel of a non-interlaced 8-bit PNG. */
function decodePng(png: Buffer): { width: number; height: number; gray: Buffer } {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 1;
  const data: Buffer[] = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString("latin1", at + 4, at + 8);
    const chunk = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      if (chunk[8] !== 8 || chunk[12] !== 0) throw new Error("PNG: only 8-bit, non-interlaced");
      channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[chunk[9]] ?? 1;
    } else if (type === "IDAT") {
      data.push(chunk);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const value = raw[y * (stride + 1) + 1 + i];
      const left = i >= channels ? rows[y * stride + i - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      rows[y * stride + i] = (value + predicted) & 0xff;
    }
  }
  const gray = Buffer.alloc(width * height);
  for (let i = 0; i < width * height; i++) gray[i] = rows[i * channels];
  return { width, height, gray };
}

function readQr(file: string): string {
  try {
    const args = ["--raw", "-q", "-Sdisable", "-Sqrcode.enable", file];
    return execFileSync("zbarimg", args, { stdio: ["ignore", "pipe", "ignore"] })
      .toString()
      .trim();
  } catch {
    return "";
  }
}

const ROLLS: [number, number][] = [
  [58, 40],
  [50, 30],
  [40, 30],
  [100, 50],
  [104, 104],
];
const name = (s: LabelSetup) => `${s.widthMm} × ${s.heightMm} mm at ${s.dpi} dpi`;

const ordinary = repairLabelData(ordinaryRepair, "Tekno GSM");
const long = repairLabelData(longRepair, "Tekno GSM Telefon ve Bilgisayar Teknik Servis Hizmetleri Kadıköy Şubesi");

/** The checks at one resolution; each resolution has its own test file so that they run side by side. */
export function renderChecks(dpi: 203 | 300): void {
  beforeAll(async () => {
    scratch = mkdtempSync(join(tmpdir(), "tamrel-zpl-"));
    const { ready } = await import("zpl-renderer-js");
    renderer = (await ready).api;
  }, 180_000);

  afterAll(() => rmSync(scratch, { recursive: true, force: true }));

  const setups = ROLLS.map(([widthMm, heightMm]) => ({ ...defaultLabelSetup, widthMm, heightMm, dpi }));

  describe.each(setups.map((s) => [name(s), s] as const))("%s", (_, setup) => {
    it("reads the QR of the repair label and of the long label back", { timeout: 120_000 }, async () => {
      for (const data of [ordinary, long]) {
        const picture = await render(buildZplLabel(data, setup), setup);
        expect(readQr(picture.file)).toBe(repairQrPayload(data.repairId));
      }
    });

    it("keeps each long text inside its own field's box", { timeout: 120_000 }, async () => {
      const base = await render(buildZplLabel(ordinary, setup), setup);
      const boxes = labelFieldBoxes(setup);
      const swaps: [LabelField, Partial<RepairLabelData>][] = [
        ["customer", { customer: long.customer }],
        ["device", { device: long.device }],
        ["faults", { faults: long.faults }],
        ["shop", { shopName: long.shopName }],
      ];
      for (const [field, change] of swaps) {
        const picture = await render(buildZplLabel({ ...ordinary, ...change }, setup), setup);
        const box = boxes[field];
        // Room above for the accents of capitals (Ş, Ü, İ) and below the last line for descenders.
        const top = box.y - Math.ceil(box.font * 0.2);
        const bottom = box.y + box.lines * box.font + Math.ceil(box.font * 0.4);
        const outside: [number, number][] = [];
        const row = picture.width;
        for (let y = 0; y < picture.height; y++) {
          if (picture.gray.subarray(y * row, (y + 1) * row).equals(base.gray.subarray(y * row, (y + 1) * row)))
            continue;
          for (let x = 0; x < picture.width; x++) {
            const at = y * picture.width + x;
            if (picture.gray[at] === base.gray[at]) continue;
            if (x < box.x || x >= box.x + box.width || y < top || y >= bottom) outside.push([x, y]);
          }
        }
        expect({ field, outside: outside.slice(0, 5), count: outside.length }).toEqual({
          field,
          outside: [],
          count: 0,
        });
      }
    });
  });

  describe("smallest roll", () => {
    it(`renders at 15 × 15 mm and ${dpi} dpi`, { timeout: 60_000 }, async () => {
      const setup = { ...defaultLabelSetup, widthMm: 15, heightMm: 15, dpi };
      const label = await render(buildZplLabel(long, setup), setup);
      const test = await render(zplTestLabel(setup), setup);
      expect(label.gray.length).toBe(label.width * label.height);
      expect(test.gray.some((v) => v < 128)).toBe(true);
    });
  });
}
