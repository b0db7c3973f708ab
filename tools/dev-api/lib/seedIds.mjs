// Fixed ids and accounts of the seed, shared by the state and every route family.
export const seedIds = {
  demoUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000001",
  staffUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000002",
  pendingUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000003",
  newUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000004",
  managerUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000005",
  mehmetUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000006",
  elifUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000007",
  canUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000008",
  leavingUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000009",
  teknoShop: "7a1f2e3d-4c5b-4a69-9786-000000000001",
  maviShop: "7a1f2e3d-4c5b-4a69-9786-000000000002",
  teknoMerkez: "9c8b7a6d-5e4f-4321-a0b1-000000000001",
  teknoKadikoy: "9c8b7a6d-5e4f-4321-a0b1-000000000002",
  teknoBornova: "9c8b7a6d-5e4f-4321-a0b1-000000000003",
  teknoDepo: "9c8b7a6d-5e4f-4321-a0b1-000000000004",
  maviMerkez: "9c8b7a6d-5e4f-4321-a0b1-000000000005",
  /** Tekno GSM contacts the seed always makes (routes/contacts.mjs). */
  contactOwes: "c0a7c7a0-0000-4000-8000-00000000f001", // 100+ ledger lines, owes the shop
  contactOwed: "c0a7c7a0-0000-4000-8000-00000000f002", // 100+ ledger lines, the shop owes them
  contactSettled: "c0a7c7a0-0000-4000-8000-00000000f003", // 100+ ledger lines, balance 0
  contactWithId: "c0a7c7a0-0000-4000-8000-00000000f004", // national id and e-mail, no lines
  contactPlain: "c0a7c7a0-0000-4000-8000-00000000f005", // phone only, no lines: deletable
  contactNoPhone: "c0a7c7a0-0000-4000-8000-00000000f006", // no phone, no lines
};

/** Accounts the seed creates; passwords are for development and tests only. */
export const seedAccounts = {
  demo: { email: "demo@tamrel.test", password: "tamrel-demo-1" },
  staff: { email: "ali@tamrel.test", password: "tamrel-staff-1" },
  pending: { email: "bekleyen@tamrel.test", password: "tamrel-pending-1" },
  newcomer: { email: "yeni@tamrel.test", password: "tamrel-new-1" },
  manager: { email: "zeynep@tamrel.test", password: "tamrel-manager-1" },
  mehmet: { email: "mehmet@tamrel.test", password: "tamrel-staff-2" },
  elif: { email: "elif@tamrel.test", password: "tamrel-staff-3" },
  can: { email: "can@tamrel.test", password: "tamrel-staff-4" },
  /** Kept for the account deletion tests: staff of Mavi İletişim, in no other test's way. */
  leaving: { email: "deniz@tamrel.test", password: "tamrel-leave-1" },
};

/** Join codes of the seed: two pending in Tekno GSM, one expired and one used (neither listed). */
export const seedInvitations = {
  staff: { code: "BEKLE234", role: "staff", hoursLeft: 30 },
  manager: { code: "MUDUR567", role: "manager", hoursLeft: 20 },
  expired: { code: "GECMS789", role: "staff", hoursLeft: -2 },
  used: { code: "KULLAN23", role: "staff", hoursLeft: 100, used: true },
};
