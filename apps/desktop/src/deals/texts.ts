// The deals screen's texts.
export const dealsTexts = {
  title: "Alış / satış geçmişi",
  buyDevice: "Cihaz al",
  listPending: "Bu bölüm yakında burada olacak.",
} as const;
