// Tekno GSM tickets that exercise the printed label and service form: an ordinary
// one, one whose texts are far too long for a label, one with markup in the name
// and next to nothing else, and one with four faults. Fixed ids, ticket numbers and
// creation instants, so tests can name them. Added to the repairs store when it exists.
import { blankRepair } from "../lib/repairStore.mjs";
import { seedIds } from "../lib/seedIds.mjs";

export const printFixtureIds = {
  ordinary: "7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d01",
  long: "7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d02",
  bare: "7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d03",
  fourFaults: "7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d04",
};

const contactIds = {
  ordinary: "c0a7c7a0-0000-4000-8000-00000000e001",
  long: "c0a7c7a0-0000-4000-8000-00000000e002",
  bare: "c0a7c7a0-0000-4000-8000-00000000e003",
};

function ticket(fields) {
  const createdAt = fields.createdAt;
  return blankRepair({
    shopId: seedIds.teknoShop,
    branchId: seedIds.teknoMerkez,
    status: "received",
    category: "phone",
    ...fields,
    events: [{ id: "e0e1e0e1" + fields.id.slice(8), toStatus: "received", note: null, by: "Demo Kullanıcı", createdAt, from: null }],
  });
}

const ordinary = ticket({
  id: printFixtureIds.ordinary,
  ticketNo: 9001,
  createdAt: "2025-01-05T22:30:00Z",
  contactId: contactIds.ordinary,
  contact: { id: contactIds.ordinary, name: "Ayşe Yılmaz", phone: "+905321112233" },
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
  trackCode: "k7Q2mX9pLw",
});

export function printFixtures() {
  return [
    ordinary,
    ticket({
      ...ordinary,
      id: printFixtureIds.long,
      ticketNo: 9002,
      createdAt: "2025-01-06T08:15:00Z",
      contactId: contactIds.long,
      contact: {
        id: contactIds.long,
        name: "Abdurrahman Şükrü Gümüşsuyulu Karamehmetoğulları Büyükçekmeceli Yıldırımbeyazıtlı",
        phone: null,
      },
      device:
        "Samsung Galaxy Z Fold5 Enterprise Edition 1 TB Phantom Black with the extended service kit and spare hinge cover set",
      identifiers: [],
      faults: ["^Ekran_kırık~\nsağ alt köşede titreme ve çizgiler, zaman zaman tamamen kararıyor"],
      trackCode: "L0ngF1xTur",
    }),
    ticket({
      id: printFixtureIds.bare,
      ticketNo: 9003,
      createdAt: "2025-02-10T08:00:00Z",
      contactId: contactIds.bare,
      contact: { id: contactIds.bare, name: "<b>x</b>", phone: null },
      device: "Xiaomi Redmi Note 12",
      identifiers: [],
      faults: [],
      estimate: 0,
      trackCode: "b4R3x7NqZs",
    }),
    ticket({
      ...ordinary,
      id: printFixtureIds.fourFaults,
      ticketNo: 9004,
      createdAt: "2025-01-07T10:00:00Z",
      faults: ["battery", "charging", "Arka kapak oynuyor", "speaker"],
      trackCode: "f0urFau1ts",
    }),
  ];
}

export function seedPrintFixtures(state) {
  if (!(state.repairs instanceof Map)) return;
  for (const repair of printFixtures()) {
    state.repairs.set(repair.id, structuredClone(repair));
  }
}
