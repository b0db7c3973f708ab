// The shared vocabulary: code lists that travel to and from the API, and the
// Turkish labels the page shows them under. Codes are sent exactly as written;
// the order of every list is the order pickers, chips and filters offer it.

// Repairs ------------------------------------------------------------------

export const REPAIR_STATUSES = [
  "received",
  "diagnosing",
  "awaiting_approval",
  "awaiting_parts",
  "in_repair",
  "ready",
  "delivered",
  "returned_unrepaired",
] as const;
export type RepairStatus = (typeof REPAIR_STATUSES)[number];

export const repairStatusLabels: Record<RepairStatus, string> = {
  received: "Teslim alındı",
  diagnosing: "Arıza tespiti",
  awaiting_approval: "Onay bekleniyor",
  awaiting_parts: "Parça bekleniyor",
  in_repair: "Tamirde",
  ready: "Hazır",
  delivered: "Teslim edildi",
  returned_unrepaired: "Tamirsiz iade",
};

/** Delivery has its own operation, so a plain status change never targets it. */
export const STATUS_CHANGE_TARGETS: readonly RepairStatus[] = REPAIR_STATUSES.filter(
  (status) => status !== "delivered",
);

export const REPAIR_VIEWS = ["active", "waiting", "ready", "closed"] as const;
export type RepairView = (typeof REPAIR_VIEWS)[number];
export const REPAIR_DUE_FILTERS = ["overdue", "today"] as const;
export type RepairDueFilter = (typeof REPAIR_DUE_FILTERS)[number];
export const REPAIR_SORTS = ["newest", "oldest", "promised"] as const;
export type RepairSort = (typeof REPAIR_SORTS)[number];

export function isRepairStatus(value: unknown): value is RepairStatus {
  return typeof value === "string" && (REPAIR_STATUSES as readonly string[]).includes(value);
}

// Shops and members ----------------------------------------------------------

export const MEMBER_ROLES = ["owner", "manager", "staff"] as const;
export type MemberRole = (typeof MEMBER_ROLES)[number];
export const memberRoleLabels: Record<MemberRole, string> = {
  owner: "Sahip",
  manager: "Müdür",
  staff: "Çalışan",
};

/** Canonical order: a module list sent to the API is put in this order. */
export const BUSINESS_MODULES = ["repairs", "devices", "products"] as const;
export type BusinessModule = (typeof BUSINESS_MODULES)[number];
export const businessModuleLabels: Record<BusinessModule, { name: string; description: string }> = {
  repairs: { name: "Teknik servis", description: "Servis kaydı, tamir aşamaları, teslim ve garanti" },
  devices: { name: "Cihaz alım-satımı", description: "İkinci el cihaz alma, stok ve satış (IMEI ile)" },
  products: { name: "Aksesuar satışı", description: "Kılıf, şarj aleti gibi adetle stok tutulan ürünler" },
};

export const BUSINESS_TYPES = ["phone", "computer", "both"] as const;
export type BusinessType = (typeof BUSINESS_TYPES)[number];
export const businessTypeLabels: Record<BusinessType, string> = {
  phone: "Telefon",
  computer: "Bilgisayar",
  both: "İkisi de",
};

// Money movements --------------------------------------------------------------

export const PAYMENT_METHODS = ["cash", "card", "transfer"] as const;
export type PaymentMethod = (typeof PAYMENT_METHODS)[number];
export const paymentMethodLabels: Record<PaymentMethod, string> = {
  cash: "Nakit",
  card: "Kart",
  transfer: "Havale/EFT",
};

/** A payment without a direction is money taken in. */
export const PAYMENT_DIRECTIONS = ["in", "out"] as const;
export type PaymentDirection = (typeof PAYMENT_DIRECTIONS)[number];

// Devices ----------------------------------------------------------------------

export const DEVICE_CATEGORIES = [
  "phone",
  "tablet",
  "laptop",
  "desktop",
  "smartwatch",
  "earbuds",
  "smart_ring",
  "console",
  "controller",
  "powerbank",
  "other",
] as const;
export type DeviceCategory = (typeof DEVICE_CATEGORIES)[number];
export const deviceCategoryLabels: Record<DeviceCategory, string> = {
  phone: "Telefon",
  tablet: "Tablet",
  laptop: "Laptop",
  desktop: "Masaüstü",
  smartwatch: "Akıllı saat",
  earbuds: "Kulaklık",
  smart_ring: "Akıllı yüzük",
  console: "Konsol",
  controller: "Oyun kolu",
  powerbank: "Powerbank",
  other: "Diğer",
};

/** Only these categories carry IMEIs. */
export const IMEI_CATEGORIES: readonly DeviceCategory[] = ["phone", "tablet", "smartwatch"];

export function carriesImei(category: DeviceCategory): boolean {
  return IMEI_CATEGORIES.includes(category);
}

/** Categories offered when a catalogue model is added or edited; the first is the default. */
export const MODEL_CATEGORY_ORDER: readonly DeviceCategory[] = [
  "phone",
  "tablet",
  "smartwatch",
  "laptop",
  "desktop",
  "earbuds",
  "console",
  "controller",
  "other",
];

export const PASSCODE_KINDS = ["pin", "password", "pattern"] as const;
export type PasscodeKind = (typeof PASSCODE_KINDS)[number];
export const passcodeKindLabels: Record<PasscodeKind, string> = {
  pin: "PIN",
  password: "Şifre",
  pattern: "Desen",
};

export const PASSCODE_KINDS_BY_CATEGORY: Record<DeviceCategory, readonly PasscodeKind[]> = {
  phone: ["pin", "password", "pattern"],
  tablet: ["pin", "password", "pattern"],
  laptop: ["password", "pin"],
  desktop: ["password", "pin"],
  smartwatch: ["pin"],
  earbuds: [],
  smart_ring: [],
  console: ["pin", "password"],
  controller: [],
  powerbank: [],
  other: ["pin", "password", "pattern"],
};

export const FAULT_CODES = [
  "screen_broken",
  "no_display",
  "touch",
  "battery",
  "charging",
  "no_power",
  "shutting_down",
  "back_glass",
  "camera",
  "speaker",
  "earpiece",
  "microphone",
  "biometrics",
  "liquid_damage",
  "no_signal",
  "wifi_bluetooth",
  "buttons",
  "vibration",
  "overheating",
  "software",
  "frame",
  "screen",
  "keyboard",
  "touchpad",
  "fan_overheating",
  "charger",
  "hinge",
  "storage_drive",
  "ram",
  "motherboard",
  "virus_cleanup",
  "data_recovery",
  "upgrade",
  "hdmi",
  "thermal_paste",
  "disc_drive",
  "controller_drift",
  "case_strap",
  "pairing",
] as const;
export type FaultCode = (typeof FAULT_CODES)[number];
export const faultLabels: Record<FaultCode, string> = {
  screen_broken: "Ekran kırık",
  no_display: "Görüntü yok",
  touch: "Dokunmatik çalışmıyor",
  battery: "Batarya",
  charging: "Şarj olmuyor / şarj soketi",
  no_power: "Açılmıyor",
  shutting_down: "Kendi kendine kapanıyor",
  back_glass: "Arka cam kırık",
  camera: "Kamera",
  speaker: "Hoparlör",
  earpiece: "Ahize",
  microphone: "Mikrofon",
  biometrics: "Face ID / Touch ID",
  liquid_damage: "Sıvı teması",
  no_signal: "Şebeke / sinyal yok",
  wifi_bluetooth: "Wi-Fi / Bluetooth",
  buttons: "Tuşlar",
  vibration: "Titreşim",
  overheating: "Isınma",
  software: "Yazılım / format",
  frame: "Kasa / çerçeve",
  screen: "Ekran",
  keyboard: "Klavye",
  touchpad: "Touchpad",
  fan_overheating: "Fan / ısınma",
  charger: "Şarj / adaptör",
  hinge: "Menteşe",
  storage_drive: "SSD / HDD",
  ram: "RAM",
  motherboard: "Anakart",
  virus_cleanup: "Virüs temizliği",
  data_recovery: "Veri kurtarma",
  upgrade: "Parça yükseltme",
  hdmi: "HDMI",
  thermal_paste: "Termal macun",
  disc_drive: "Disk okumuyor",
  controller_drift: "Kol / joystick kayması",
  case_strap: "Kasa / kayış",
  pairing: "Eşleşme sorunu",
};

const HANDHELD_FAULTS: readonly FaultCode[] = FAULT_CODES.slice(0, FAULT_CODES.indexOf("frame") + 1);
const COMPUTER_FAULTS: readonly FaultCode[] = [
  "screen",
  "no_power",
  "keyboard",
  "touchpad",
  "fan_overheating",
  "charger",
  "battery",
  "hinge",
  "storage_drive",
  "ram",
  "motherboard",
  "liquid_damage",
  "software",
  "virus_cleanup",
  "data_recovery",
  "upgrade",
];
const CONSOLE_FAULTS: readonly FaultCode[] = [
  "hdmi",
  "no_display",
  "fan_overheating",
  "thermal_paste",
  "disc_drive",
  "controller_drift",
  "no_power",
  "software",
];
const CONTROLLER_FAULTS: readonly FaultCode[] = [
  "controller_drift",
  "buttons",
  "battery",
  "charging",
  "pairing",
  "vibration",
  "no_power",
  "liquid_damage",
];
const WEARABLE_FAULTS: readonly FaultCode[] = [
  "screen",
  "battery",
  "charging",
  "case_strap",
  "liquid_damage",
  "pairing",
  "no_power",
];
const SIMPLE_FAULTS: readonly FaultCode[] = ["no_power", "battery", "charging", "liquid_damage", "frame"];

/** The fault chips offered for a device of each category, in offer order. */
export const FAULTS_BY_CATEGORY: Record<DeviceCategory, readonly FaultCode[]> = {
  phone: HANDHELD_FAULTS,
  tablet: HANDHELD_FAULTS,
  laptop: COMPUTER_FAULTS,
  desktop: COMPUTER_FAULTS,
  console: CONSOLE_FAULTS,
  controller: CONTROLLER_FAULTS,
  smartwatch: WEARABLE_FAULTS,
  smart_ring: WEARABLE_FAULTS,
  earbuds: WEARABLE_FAULTS,
  powerbank: SIMPLE_FAULTS,
  other: SIMPLE_FAULTS,
};

export const ACCESSORY_CODES = [
  "charger",
  "cable",
  "case",
  "screen_protector",
  "sim",
  "memory_card",
  "stylus",
  "earphones",
  "strap",
  "controller",
  "mouse",
  "bag",
  "box",
  "invoice",
  "warranty_card",
  "keyboard",
] as const;
export type AccessoryCode = (typeof ACCESSORY_CODES)[number];
export const accessoryLabels: Record<AccessoryCode, string> = {
  charger: "Şarj aleti",
  cable: "Kablo",
  case: "Kılıf",
  screen_protector: "Ekran koruyucu",
  sim: "SIM kart",
  memory_card: "Hafıza kartı",
  stylus: "Kalem",
  earphones: "Kulaklık",
  strap: "Kordon / kayış",
  controller: "Oyun kolu",
  mouse: "Mouse",
  bag: "Çanta",
  box: "Kutu",
  invoice: "Fatura",
  warranty_card: "Garanti belgesi",
  keyboard: "Klavye",
};

/** What a bought device of each category usually comes with. */
export const DEFAULT_BOX_CONTENTS: Record<DeviceCategory, readonly AccessoryCode[]> = {
  phone: ["box", "charger", "cable", "earphones", "invoice", "warranty_card", "case", "screen_protector"],
  tablet: ["box", "charger", "cable", "stylus", "keyboard", "invoice", "warranty_card", "case"],
  laptop: ["box", "charger", "bag", "mouse", "invoice", "warranty_card"],
  desktop: ["box", "cable", "keyboard", "mouse", "invoice", "warranty_card"],
  smartwatch: ["box", "charger", "strap", "invoice", "warranty_card"],
  earbuds: ["box", "cable", "invoice", "warranty_card", "case"],
  smart_ring: ["box", "charger", "invoice", "warranty_card"],
  console: ["box", "controller", "cable", "invoice", "warranty_card"],
  controller: ["box", "cable", "invoice", "warranty_card"],
  powerbank: ["box", "cable", "invoice", "warranty_card"],
  other: ["box", "charger", "cable", "invoice", "warranty_card"],
};

/** Accessories are stored as codes or as free text typed by the user. */
export function accessoryLabel(text: string): string {
  return hasKey(accessoryLabels, text) ? accessoryLabels[text] : text;
}

export const DEVICE_CONDITIONS = ["new", "flawless", "light_scratches", "visible_wear", "faulty"] as const;
export type DeviceCondition = (typeof DEVICE_CONDITIONS)[number];
export const deviceConditionLabels: Record<DeviceCondition, string> = {
  new: "Sıfır",
  flawless: "Kusursuz",
  light_scratches: "Hafif çizik",
  visible_wear: "Belirgin yıpranma",
  faulty: "Arızalı",
};

export const DEVICE_ORIGINS = ["tr", "abroad"] as const;
export type DeviceOrigin = (typeof DEVICE_ORIGINS)[number];

export const REGISTRY_RESULTS = ["registered", "unregistered", "stolen"] as const;
export type RegistryResult = (typeof REGISTRY_RESULTS)[number];
export const registryResultLabels: Record<RegistryResult, string> = {
  registered: "Kayıtlı",
  unregistered: "Kayıtsız",
  stolen: "Çalıntı / kayıp",
};

/** Days of warranty offered for a sold device. */
export const WARRANTY_PRESETS = [0, 30, 90, 180, 365] as const;

// Products and stock -------------------------------------------------------------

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

// Sort and filter lists of the list screens (labels live with their screens) -----

export const CONTACT_SORTS = ["nameAsc", "nameDesc", "owes", "owed"] as const;
export type ContactSort = (typeof CONTACT_SORTS)[number];
export const CONTACT_BALANCE_FILTERS = ["owes", "owed"] as const;
export type ContactBalanceFilter = (typeof CONTACT_BALANCE_FILTERS)[number];

export const PRODUCT_SORTS = ["nameAsc", "nameDesc", "lowStock", "priceDesc", "priceAsc", "popular"] as const;
export type ProductSort = (typeof PRODUCT_SORTS)[number];

export const DEAL_KINDS = ["sale", "purchase"] as const;
export type DealKind = (typeof DEAL_KINDS)[number];
export const DEAL_SORTS = ["newest", "oldest", "amountDesc"] as const;
export type DealSort = (typeof DEAL_SORTS)[number];

export const DEVICE_STOCK_FILTERS = ["stock", "faulty", "sim", "sold", "all"] as const;
export type DeviceStockFilter = (typeof DEVICE_STOCK_FILTERS)[number];
export const DEVICE_STOCK_SORTS = ["newest", "oldest", "priceDesc", "priceAsc"] as const;
export type DeviceStockSort = (typeof DEVICE_STOCK_SORTS)[number];

export const MONEY_ENTRY_SORTS = ["newest", "oldest", "amountDesc"] as const;
export type MoneyEntrySort = (typeof MONEY_ENTRY_SORTS)[number];

export const ANALYTICS_RANGES = ["7d", "30d", "12w", "12m"] as const;
export type AnalyticsRange = (typeof ANALYTICS_RANGES)[number];
export const DEFAULT_ANALYTICS_RANGE: AnalyticsRange = "30d";

export const STOCK_ADJUSTMENT_MODES = ["count", "delta"] as const;
export type StockAdjustmentMode = (typeof STOCK_ADJUSTMENT_MODES)[number];

export const DELIVERY_OUTCOMES = ["repaired", "unrepaired"] as const;
export type DeliveryOutcome = (typeof DELIVERY_OUTCOMES)[number];

export const SELLER_KINDS = ["person", "supplier"] as const;
export type SellerKind = (typeof SELLER_KINDS)[number];

export const IDENTIFIER_KINDS = ["imei", "serial"] as const;
export type IdentifierKind = (typeof IDENTIFIER_KINDS)[number];

export const INVITATION_ROLES = ["manager", "staff"] as const;
export type InvitationRole = (typeof INVITATION_ROLES)[number];

export const ITEM_OWNERSHIPS = ["stock", "sold", "customer"] as const;
export type ItemOwnership = (typeof ITEM_OWNERSHIPS)[number];

// Messages of the account forms (sign-up, password reset, profile, password change).

export const accountFormTexts = {
  invalidName: "Adınızı ve soyadınızı girin.",
  invalidEmail: "Geçerli bir e-posta adresi girin.",
  weakPassword: "Şifre en az 8 karakter olmalı.",
  passwordMismatch: "Şifreler eşleşmiyor.",
  invalidPhone: "Geçerli bir telefon numarası girin (ör. 0532 111 22 33).",
  codeInvalid: "Kod geçersiz ya da süresi dolmuş.",
  confirmationRequired: "Hesap açıldı. E-postanıza gelen bağlantıyla adresinizi doğrulayın, sonra giriş yapın.",
} as const;

function hasKey<T extends object>(table: T, key: string): key is Extract<keyof T, string> {
  return Object.prototype.hasOwnProperty.call(table, key);
}
