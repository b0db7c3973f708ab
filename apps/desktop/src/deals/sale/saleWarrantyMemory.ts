// The warranty of the last saved device sale, offered to the next one.
import { readLocal, writeLocal } from "../../data/storage";
import { WARRANTY_PRESETS } from "../../domain/vocabulary";

export type WarrantyDays = (typeof WARRANTY_PRESETS)[number];

export const SALE_WARRANTY_KEY = "tamrel.saleWarrantyDays";

const isPreset = (value: number): value is WarrantyDays => (WARRANTY_PRESETS as readonly number[]).includes(value);

export const saleWarrantyMemory = {
  /** The stored days when they are one of the presets; anything else, or no storage, gives 0. */
  read(): WarrantyDays {
    const text = readLocal(SALE_WARRANTY_KEY);
    if (text === null || !/^\d{1,3}$/.test(text.trim())) return 0;
    const days = Number(text.trim());
    return isPreset(days) ? days : 0;
  },
  /** Kept as decimal text; a storage failure is ignored. */
  write(days: number): void {
    writeLocal(SALE_WARRANTY_KEY, String(days));
  },
};
