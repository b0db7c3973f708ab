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
};

/** Accounts the seed creates; passwords are for development and tests only. */
export const seedAccounts = {
  demo: { email: "demo@tamrel.test", password: "tamrel-demo-1" },
  staff: { email: "ali@tamrel.test", password: "tamrel-staff-1" },
  pending: { email: "bekleyen@tamrel.test", password: "tamrel-pending-1" },
  newcomer: { email: "yeni@tamrel.test", password: "tamrel-new-1" },
};
