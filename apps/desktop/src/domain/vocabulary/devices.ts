// Devices: categories, fault chips, accessories and warranty choices.
import { hasKey } from "./hasKey";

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
