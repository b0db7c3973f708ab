// The deals screen's texts.
import type { DealKind, DealSort } from "../domain/vocabulary";

export const dealsTexts = {
  title: "Alış / satış geçmişi",
  sales: "Satışlar",
  purchases: "Alışlar",
  buyDevice: "Cihaz al",
  buyProduct: "Ürün al",
  newSale: "Yeni satış",
  newSalePrefix: "+ ",
  newSaleKeys: "Ctrl/⌘ + N",
  pickDeal: "Soldan bir işlem seçin.",
  noSales: "Henüz satış yok. + Yeni satış ile ilk satışı kaydedin.",
  noPurchases: "Henüz alış yok. Cihaz al ya da Ürün al ile ilk alışı kaydedin.",
} as const;

export const dealListTexts = {
  search: "Müşteri, cihaz, ürün veya IMEI ara",
  sort: "Sırala",
  retail: "Perakende (müşteri yok)",
  noSeller: "Satıcı belirtilmedi",
  date: "Tarih",
  branch: "Şube",
  voided: "İptal edildi",
  noMatch: "Eşleşen işlem yok.",
  empty: "Henüz kayıt yok.",
  retry: "↻",
  retryName: "Tekrar dene",
  more: "Daha fazla göster",
} as const;

export const dealSortLabels: Record<DealSort, string> = {
  newest: "En yeni",
  oldest: "En eski",
  amountDesc: "Tutar: yüksekten düşüğe",
};

export const dealSortShortLabels: Record<DealSort, string> = {
  newest: "En yeni",
  oldest: "En eski",
  amountDesc: "Tutar ↓",
};

export const dealDetailTexts = {
  heading: { sale: "Satış", purchase: "Alış" } satisfies Record<DealKind, string>,
  party: { sale: "Alıcı", purchase: "Satıcı" } satisfies Record<DealKind, string>,
  noParty: { sale: "Perakende (müşteri yok)", purchase: "Satıcı belirtilmedi" } satisfies Record<DealKind, string>,
  voided: "İptal edildi",
  close: "Kapat",
  branch: "Şube",
  createdBy: "İşlemi yapan",
  total: "Toplam",
  paid: "Ödenen",
  rest: "Kalan (cari)",
  times: " × ",
  belowMin: "Minimumun altında",
} as const;
