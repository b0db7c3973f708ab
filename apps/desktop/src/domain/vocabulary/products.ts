// Products and stock: categories, units and stock adjustments.
import { hasKey } from "./hasKey";

export const PRODUCT_CATEGORIES = [
  "case",
  "screen_protector",
  "lens_protector",
  "phone_holder",
  "selfie_stick",
  "watch_strap",
  "keyboard",
  "mouse",
  "mousepad",
  "webcam",
  "microphone",
  "monitor",
  "laptop_bag",
  "laptop_stand",
  "cable",
  "charger",
  "powerbank",
  "headphones",
  "speaker",
  "memory_card",
  "flash_drive",
  "external_storage",
  "adapter",
  "spare_part",
  "other",
] as const;
export type ProductCategory = (typeof PRODUCT_CATEGORIES)[number];
export const productCategoryLabels: Record<ProductCategory, string> = {
  case: "Kılıf",
  screen_protector: "Ekran koruyucu",
  lens_protector: "Kamera lens koruyucu",
  phone_holder: "Telefon tutucu",
  selfie_stick: "Selfie çubuğu / tripod",
  watch_strap: "Akıllı saat kordonu",
  keyboard: "Klavye",
  mouse: "Mouse",
  mousepad: "Mousepad",
  webcam: "Webcam",
  microphone: "Mikrofon",
  monitor: "Monitör",
  laptop_bag: "Laptop çantası",
  laptop_stand: "Laptop standı / soğutucu",
  cable: "Kablo",
  charger: "Şarj aleti",
  powerbank: "Powerbank",
  headphones: "Kulaklık",
  speaker: "Hoparlör",
  memory_card: "Hafıza kartı",
  flash_drive: "Flash bellek",
  external_storage: "Harici disk / SSD",
  adapter: "Dönüştürücü / hub",
  spare_part: "Yedek parça",
  other: "Diğer",
};

/** Unknown, empty or missing categories show as "Diğer". */
export function productCategoryLabel(code: string | null | undefined): string {
  return code && hasKey(productCategoryLabels, code) ? productCategoryLabels[code] : productCategoryLabels.other;
}

const turkishCollator = new Intl.Collator("tr");

/**
 * Categories ordered for a picker: most used first, ties by Turkish label,
 * "other" always last.
 */
export function sortProductCategories(useCounts: Partial<Record<string, number>> = {}): ProductCategory[] {
  const count = (code: ProductCategory) => useCounts[code] ?? 0;
  const ordered = PRODUCT_CATEGORIES.filter((code) => code !== "other").sort(
    (a, b) => count(b) - count(a) || turkishCollator.compare(productCategoryLabels[a], productCategoryLabels[b]),
  );
  return [...ordered, "other"];
}

export const MONEY_KINDS = ["income", "expense"] as const;
export type MoneyKind = (typeof MONEY_KINDS)[number];

export const EXPENSE_CATEGORIES = [
  "rent",
  "salary",
  "utilities",
  "internet",
  "tax",
  "pos_fee",
  "shipping",
  "food",
  "cleaning",
  "other",
] as const;
export type ExpenseCategory = (typeof EXPENSE_CATEGORIES)[number];
export const expenseCategoryLabels: Record<ExpenseCategory, string> = {
  rent: "Kira",
  salary: "Maaş",
  utilities: "Elektrik/Su/Doğalgaz",
  internet: "İnternet/Telefon",
  tax: "Vergi/Muhasebe",
  pos_fee: "Banka/POS komisyonu",
  shipping: "Kargo",
  food: "Yemek/Çay",
  cleaning: "Temizlik",
  other: "Diğer",
};

export const INCOME_CATEGORIES = [
  "line",
  "bill_commission",
  "imei_registration",
  "data_transfer",
  "scrap",
  "other",
] as const;
export type IncomeCategory = (typeof INCOME_CATEGORIES)[number];
export const incomeCategoryLabels: Record<IncomeCategory, string> = {
  line: "Hat/Operatör primi",
  bill_commission: "Fatura tahsilat komisyonu",
  imei_registration: "IMEI kayıt hizmeti",
  data_transfer: "Veri aktarma/Kurulum",
  scrap: "Hurda satışı",
  other: "Diğer",
};

/** An entry with its own name instead of a fixed category. */
export const CUSTOM_MONEY_CATEGORY = "custom";

export const MONEY_CATEGORIES_BY_KIND: Record<MoneyKind, readonly string[]> = {
  income: INCOME_CATEGORIES,
  expense: EXPENSE_CATEGORIES,
};

export function moneyCategoryLabel(kind: string, category: string, customName?: string | null): string {
  if (category === CUSTOM_MONEY_CATEGORY && customName) return customName;
  const table: Record<string, string> = kind === "income" ? incomeCategoryLabels : expenseCategoryLabels;
  return hasKey(table, category) ? table[category] : "Diğer";
}

export const STOCK_MOVEMENT_KINDS = ["purchase", "sale", "adjustment", "void"] as const;
export type StockMovementKind = (typeof STOCK_MOVEMENT_KINDS)[number];
export const stockMovementKindLabels: Record<StockMovementKind, string> = {
  purchase: "Alış",
  sale: "Satış",
  adjustment: "Düzeltme",
  void: "İptal",
};

export const STOCK_REASONS = ["count", "damaged", "lost", "other", "opening"] as const;
export type StockReason = (typeof STOCK_REASONS)[number];
export const stockReasonLabels: Record<StockReason, string> = {
  count: "Sayım farkı",
  damaged: "Hasarlı / fire",
  lost: "Kayıp",
  other: "Diğer",
  opening: "Açılış stoğu",
};
/** A stock adjustment offers these; "opening" only labels a new product's opening stock. */
export const ADJUSTMENT_REASONS: readonly StockReason[] = ["count", "damaged", "lost", "other"];
