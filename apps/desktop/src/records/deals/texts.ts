// Words of a deal's void, shown by the deal's page and the device history alike.
import type { DealKind } from "../../domain/vocabulary";

export const voidDealTexts = {
  voidAction: { sale: "Satışı iptal et", purchase: "Alışı iptal et" } satisfies Record<DealKind, string>,
  reason: "İptal sebebi",
  cancel: "Vazgeç",
} as const;
