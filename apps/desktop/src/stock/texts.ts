// Texts of the stock screen, the device list and the device detail.
import type { DeviceStockFilter, DeviceStockSort, ItemOwnership } from "../domain/vocabulary";

export const ownershipLabels: Record<ItemOwnership, string> = {
  stock: "Stokta",
  sold: "Satıldı",
  customer: "Stokta değil",
};

export const stockSortLabels: Record<DeviceStockSort, string> = {
  newest: "Son eklenen",
  oldest: "Stokta en uzun bekleyen",
  priceDesc: "Fiyat: yüksekten düşüğe",
  priceAsc: "Fiyat: düşükten yükseğe",
};

export const stockFilterLabels: Record<DeviceStockFilter, string> = {
  stock: "Stokta",
  faulty: "Arızalı",
  sim: "IMEI süresi yaklaşan",
  sold: "Satılanlar",
  all: "Tümü (satılanlar dahil)",
};

export const stockTexts = {
  title: "Stok",
  devices: "Cihazlar",
  products: "Ürünler",
  buyDevice: "Cihaz al",
  buyProduct: "Ürün al",
  pickDevice: "Soldan bir cihaz seçin. Barkod okuyucuyla IMEI okutunca cihaz açılır.",
  pickProduct: "Soldan bir ürün seçin. Barkod okutunca ürün açılır.",
  noDevices: "Stokta cihaz yok. Cihaz al ile ilk cihazı stoğa ekleyin.",
  noProducts: "Henüz ürün yok. Ürün al ile ilk ürünleri stoğa ekleyin.",
  search: "Model, IMEI veya not ara",
  sort: "Sırala",
  status: "Durum",
  category: "Kategori",
  allCategories: "Tüm kategoriler",
  noMatch: "Bu filtrelere uyan cihaz bulunamadı.",
  clearFilters: "Filtreleri temizle",
  empty: "Stokta cihaz yok. “Cihaz al” ile ekleyin.",
  more: "Daha fazla göster",
  retry: "↻",
  retryName: "Tekrar dene",
} as const;

export const factTexts = {
  condition: "Durum",
  refurbished: "Yenilenmiş · ",
  origin: "Menşei",
  abroad: "Yurt dışı",
  turkey: "Türkiye",
  branch: "Şube",
} as const;

export const detailTexts = {
  simTitle: "Türk SIM süresi",
  simLeft: "Kalan: ~",
  simDays: " gün",
  simUnknown: "SIM süresi bilinmiyor",
  simClosed: "Kapanmış olabilir",
  sell: "Sat",
  edit: "Düzenle",
  close: "Kapat",
  prices: "Fiyatlar",
  identifiersCard: "Kimlik",
  cost: "Alış",
  listPrice: "Satış (etiket) fiyatı",
  minPrice: "Minimum satış fiyatı",
  profit: "Tahmini kâr",
  battery: "Pil sağlığı (%)",
  warrantyEnd: "Resmi garanti bitişi",
  ended: "Bitti · ",
  imei: "IMEI",
  serial: "Seri no",
  simSuffix: " · SIM",
  box: "Kutu içeriği",
  note: "Not",
  history: "Geçmiş",
} as const;

export const simTexts = {
  registeredFree: "Kayıtlı · her hat çalışır",
  registeredUntilBefore: "Kayıtlı · ",
  registeredUntilAfter: "'e kadar sadece kayıt sahibinin hattı",
  registeredUndated: "Kayıtlı · tarih bilinmiyor, kayıt sahibine bağlı sayılır",
  unknown: "Bilinmiyor",
  leftBefore: "~",
  leftAfter: " gün kaldı",
  expired: "Dolmuş olabilir",
  unusedBefore: "Kullanılmadı · ~",
  unusedAfter: " gün",
} as const;

export const editTexts = {
  title: "Düzenle",
  listPrice: "Satış (etiket) fiyatı",
  minPrice: "Minimum satış fiyatı",
  minHint: "İnebileceğiniz en düşük fiyat. Personel bunun altında satarken uyarı görür, ama satış engellenmez.",
  note: "Not",
  badAmount: "Geçerli bir tutar girin.",
  save: "Kaydet",
  cancel: "Vazgeç",
} as const;

export const conditionTexts = {
  label: "Durum",
  hints: {
    new: "Hiç kullanılmamış",
    flawless: "İz veya çizik yok",
    light_scratches: "Yakından bakınca görülen izler",
    visible_wear: "Göze batan çizik, ezik, boya kaybı",
    faulty: "Tamir gerekiyor",
  },
} as const;

export const historyTexts = {
  sale: "Satış · ",
  walkIn: "Kapıdan müşteri",
  purchase: "Alış · ",
  noSeller: "Satıcı belirtilmedi",
  profit: "Kâr",
  warrantyDays: " gün garanti",
  voided: "İptal edildi",
  basketBefore: "Sepetin tamamı (+",
  basketAfter: " ürün)",
  details: "İşlem detayı",
  voidSale: "Satışı iptal et",
  voidPurchase: "Alışı iptal et",
  edevlet: "e-Devlet: ",
  reveal: "TC’yi göster",
  idPrefix: "TC ",
  repair: "Servis kaydı",
} as const;
