// Repairs that exercise the printed documents: an ordinary ticket, one with texts
// far too long for the label, one with markup in the name and nearly nothing else,
// and one with four faults. The stand-in seeds the same ones.
import type { PrintableRepair } from "./repairShape";

export const ordinaryRepair: PrintableRepair = {
  id: "7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d01",
  ticketNo: 1042,
  createdAt: "2025-01-05T22:30:00Z",
  contact: { id: "c0a7c7a0-0000-4000-8000-00000000e001", name: "Ayşe Yılmaz", phone: "+905321112233" },
  device: "Apple iPhone 13 128 GB",
  identifiers: [
    { kind: "imei", value: "356938035643809" },
    { kind: "serial", value: "F2LXK1ABCD" },
  ],
  faults: ["screen_broken", "Kamera bulanık çekiyor"],
  faultNote: "Düşürdükten sonra ekran karardı.",
  accessories: ["case", "Şeffaf kapak"],
  preexistingDamage: "Sol üst köşede çizik",
  estimate: 150000,
  estimateMax: 220000,
  promisedAt: "2025-01-08T09:00:00Z",
  promisedUntil: "2025-01-08T15:00:00Z",
  promisedAllDay: false,
  trackCode: "k7Q2mX9pLw",
};

export const longRepair: PrintableRepair = {
  ...ordinaryRepair,
  id: "7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d02",
  ticketNo: 1043,
  contact: {
    id: "c0a7c7a0-0000-4000-8000-00000000e002",
    name: "Abdurrahman Şükrü Gümüşsuyulu Karamehmetoğulları Büyükçekmeceli Yıldırımbeyazıtlı",
    phone: null,
  },
  device:
    "Samsung Galaxy Z Fold5 Enterprise Edition 1 TB Phantom Black with the extended service kit and spare hinge cover set",
  identifiers: [],
  faults: ["^Ekran_kırık~\nsağ alt köşede titreme ve çizgiler, zaman zaman tamamen kararıyor"],
};

export const bareRepair: PrintableRepair = {
  id: "7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d03",
  ticketNo: 1044,
  createdAt: "2025-02-10T08:00:00Z",
  contact: { id: "c0a7c7a0-0000-4000-8000-00000000e003", name: "<b>x</b>", phone: null },
  device: "Xiaomi Redmi Note 12",
  identifiers: [],
  faults: [],
  faultNote: null,
  accessories: [],
  preexistingDamage: null,
  estimate: 0,
  estimateMax: null,
  promisedAt: null,
  promisedUntil: null,
  promisedAllDay: false,
  trackCode: "b4R3x7NqZs",
};

export const fourFaultRepair: PrintableRepair = {
  ...ordinaryRepair,
  id: "7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d04",
  ticketNo: 1045,
  faults: ["battery", "charging", "Arka kapak oynuyor", "speaker"],
};
