// Fixed ids and accounts of the seed, shared by the state and every route family.
export const seedIds = {
  demoUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000001",
  staffUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000002",
  pendingUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000003",
  newUser: "5e3d0c4a-1b2c-4d5e-8f60-000000000004",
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
};
