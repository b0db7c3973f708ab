// Texts the UI kit shows itself. Screens pass their own texts in as props.

export const kitTexts = {
  loading: "Yükleniyor…",
  retry: "Tekrar dene",
  close: "Kapat",
  cancel: "Vazgeç",
  saveKey: "Ctrl/⌘ + Enter",
} as const;

/** Where a screen or part of one has not come yet. */
export const pendingText = "Bu bölüm yakında burada olacak.";

/** The question of UnsavedChangesGuard. */
export const leaveTexts = {
  title: "Kaydedilmemiş bilgiler var",
  body: "Bu sayfadan çıkarsanız girdiğiniz bilgiler silinir.",
  confirm: "Çık, bilgiler silinsin",
  cancel: "Forma dön",
} as const;

/** Short labels SortSelect shows for well-known option values. */
export const pillShort: Record<string, string> = {
  all: "Tümü",
  sim: "SIM süresi az",
  oldest: "En uzun bekleyen",
  priceDesc: "Fiyat ↓",
  priceAsc: "Fiyat ↑",
  amountDesc: "Tutar ↓",
  owes: "Borcu çok",
  owed: "Alacağı çok",
  promised: "Teslimi yakın",
  lowStock: "Stoğu az",
  popular: "Çok satan",
};

export const calendarTexts = {
  previousMonth: "Önceki ay",
  nextMonth: "Sonraki ay",
  weekdays: ["Pzt", "Sal", "Çar", "Per", "Cum", "Cmt", "Paz"],
} as const;

export const chipTexts = {
  add: "Ekle",
} as const;

export const paymentTexts = {
  owed: "Tahsil edilecek",
  received: "Alınan tutar (₺)",
  credit: "Veresiye",
  method: "Ödeme şekli",
  payOnce: "Tek yöntemle öde",
  paySplit: "Birden fazla yöntemle öde",
  collectTitle: "Ödeme al",
  amount: "Tutar (₺)",
  whichTill: "Hangi şubenin kasası?",
  invalidAmount: "Geçerli bir tutar girin.",
} as const;

/** Shared by the step forms and the day field. */
export const stepFormTexts = {
  pickDay: "Tarih seç",
  clear: "Temizle",
  retry: "Tekrar dene",
  noSeller: "Satıcısız devam et",
  withSeller: "Satıcı seç",
  sellerNone: "Satıcı kaydedilmeyecek.",
  sellerNoneShort: "Satıcısız",
  checking: "e-Devlet sorgusu bitmeden kaydedilemez.",
  stepEdevlet: "e-Devlet sorgusu",
  stepDetails: "Durum ve ayrıntılar",
  edevletWaiting: "Sorgulanıyor…",
  edevletNoImei: "IMEI yok",
  edevletUnmarked: "İşaretlenmedi",
  afterDevice: "Cihaz seçilince açılır.",
  missing: (items: readonly string[]) => "Eksik: " + items.join(", "),
  summary: "Özet",
  product: "Ürün",
  lineTotal: "Tutar",
  stepPayment: "Ödeme",
  total: "Toplam",
  paid: "Ödendi",
  partlyOwed: (amount: string) => amount + " borç",
  paymentAfter: "Ürünler ve maliyetler girilince açılır.",
  stepProducts: "Ürünler",
  productCount: (products: number, units: number) => `${products} çeşit · ${units} adet`,
  sellerOptional: "İsteğe bağlı. Borç kalacaksa satıcı gerekli.",
  lowStockFirst: "Stoğu az olanlar önce",
  qtyOrWarranty: "Adet / garanti",
  stepBasket: "Sepet",
  basketCount: (lines: number, units: number) => `${lines} kalem · ${units} adet`,
  buyerOptional: "İsteğe bağlı. Borç kalacaksa alıcı gerekli.",
  branchFirst: "Önce şubeyi seçin; sepet o şubenin stoğundan dolar.",
  groupDevices: "Cihazlar",
  newestDevices: "Son alınan cihazlar",
  groupProducts: "Ürünler",
  popularProducts: "Çok satan ürünler",
  nothingInBranch: "Bu şubede satılacak cihaz veya ürün yok.",
} as const;
