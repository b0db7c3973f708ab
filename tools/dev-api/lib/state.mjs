// In-memory state of the stand-in and its seed. Everything is lost on restart and
// put back by /__test/reset.
import { randomUUID } from "node:crypto";
import { familyClosers, familySeeds } from "./families.mjs";
import { seedAccounts, seedIds, seedInvitations } from "./seedIds.mjs";

export { seedAccounts, seedIds, seedInvitations } from "./seedIds.mjs";

export const defaultConfig = () => ({
  /** Requests whose x-desktop-version is below this answer app_outdated. */
  minDesktopVersion: null,
  /** Lifetime of access tokens, seconds. */
  accessTokenSeconds: 3600,
  /** When true, sign-up answers without a session until the e-mail is confirmed. */
  confirmEmail: false,
  /** Failed password sign-ins per e-mail within a minute before rate limiting. */
  signInAttemptsPerMinute: 10,
  /** Minimum pause between two reset codes to one address, ms. */
  recoverIntervalMs: 60_000,
  /** Lifetime of a reset code, ms. */
  recoveryCodeMs: 3_600_000,
  /** Delay before every /v1 answer, ms (for time-limit tests). */
  apiDelayMs: 0,
  /** Page size of the paged lists (tests shrink it to reach later pages quickly). */
  pageSize: 50,
  /** Lifetime of a new invitation code, hours. */
  invitationHours: 168,
  /** The shops' calendar day for SIM windows, registrations and warranties ("YYYY-MM-DD"); null: Istanbul's today. */
  today: null,
  /** The stand-in's clock: an ISO instant that stands for now (null: the real time). */
  now: null,
  /** Export answers: wait before the first byte, ms. */
  exportDelayMs: 0,
  /** Export answers: bytes per second (0: as fast as possible). */
  exportBytesPerSecond: 0,
  /** Export answers: stop sending after this many bytes and hold the connection (null: never). */
  exportStallAfter: null,
  /** Export answers: leave out content-length. */
  exportNoLength: false,
  /** Export answers: pad the workbook to at least this many bytes. */
  exportMinBytes: 0,
  /** Print jobs: a claimed job not finished within this is offered again, ms. */
  printJobLeaseMs: 60_000,
  /** Print jobs: a job older than this is closed (never offered, finish refused), ms. */
  printJobExpireMs: 600_000,
});

const now = () => new Date().toISOString();

function branch(id, name, extra = {}) {
  return { id, name, phone: null, address: null, closed: false, locked: false, ...extra };
}

export function createState() {
  const state = {
    config: defaultConfig(),
    users: new Map(), // id -> {id, email, password, name, phone, confirmed, deleted, createdAt}
    sessions: new Map(), // sessionId -> {id, userId, revoked}
    refreshTokens: new Map(), // token -> {sessionId, used}
    shops: new Map(), // id -> {id, name, businessType, modules, pickupDays, repairWarrantyDays, deleted, branches: []}
    members: [], // {id, shopId, userId, role, branchIds}
    invitations: [], // {id, shopId, code, role, branchIds, expiresAt, used, revoked}
    mail: [], // {to, code, kind, sentAt}
    recoveryCodes: new Map(), // email -> {code, expiresAt}
    signInFailures: new Map(), // email -> [timestamps]
    idempotency: new Map(), // userId|key -> {fingerprint, status, body}
    requests: [], // the last requests with their bodies, for tests
    faults: [], // one-shot rules of /__test/faults
  };
  seed(state);
  for (const seedFamily of familySeeds) seedFamily(state);
  return state;
}

export function resetState(state) {
  for (const close of familyClosers) close(state);
  const fresh = createState();
  for (const key of Object.keys(fresh)) state[key] = fresh[key];
}

function addUser(state, id, account, name, phone = null, confirmed = true) {
  state.users.set(id, { id, email: account.email, password: account.password, name, phone, confirmed, deleted: false, createdAt: now() });
}

function seed(state) {
  addUser(state, seedIds.demoUser, seedAccounts.demo, "Ayşe Demir", "+905321112233");
  addUser(state, seedIds.staffUser, seedAccounts.staff, "Ali Kaya");
  addUser(state, seedIds.pendingUser, seedAccounts.pending, "Bekleyen Kullanıcı", null, false);
  addUser(state, seedIds.newUser, seedAccounts.newcomer, "Yeni Kullanıcı");

  state.shops.set(seedIds.teknoShop, {
    id: seedIds.teknoShop,
    name: "Tekno GSM",
    businessType: "phone",
    modules: ["repairs", "devices", "products"],
    pickupDays: 30,
    repairWarrantyDays: 90,
    deleted: false,
    branches: [
      branch(seedIds.teknoMerkez, "Merkez", { phone: "+902321112233", address: "Kıbrıs Şehitleri Cd. 12, Alsancak" }),
      branch(seedIds.teknoKadikoy, "Kadıköy"),
      branch(seedIds.teknoBornova, "Bornova"),
      branch(seedIds.teknoDepo, "Eski depo", { closed: true, locked: true }),
    ],
  });
  state.shops.set(seedIds.maviShop, {
    id: seedIds.maviShop,
    name: "Mavi İletişim",
    businessType: "both",
    modules: ["repairs"],
    pickupDays: 15,
    repairWarrantyDays: 30,
    deleted: false,
    branches: [branch(seedIds.maviMerkez, "Merkez")],
  });
  state.members.push(
    { id: randomUUID(), shopId: seedIds.teknoShop, userId: seedIds.demoUser, role: "owner", branchIds: [] },
    { id: randomUUID(), shopId: seedIds.maviShop, userId: seedIds.demoUser, role: "owner", branchIds: [] },
    {
      id: randomUUID(),
      shopId: seedIds.teknoShop,
      userId: seedIds.staffUser,
      role: "staff",
      branchIds: [seedIds.teknoKadikoy],
    },
  );
  seedTeam(state);
}

/** Tekno GSM's wider team and join codes, and an account kept for deletion tests. */
function seedTeam(state) {
  addUser(state, seedIds.managerUser, seedAccounts.manager, "Zeynep Arslan", "+905331234567");
  addUser(state, seedIds.mehmetUser, seedAccounts.mehmet, "Mehmet Öztürk");
  addUser(state, seedIds.elifUser, seedAccounts.elif, "Elif Şahin");
  addUser(state, seedIds.canUser, seedAccounts.can, "Can Yıldız");
  addUser(state, seedIds.leavingUser, seedAccounts.leaving, "Deniz Kara");
  const member = (shopId, userId, role, branchIds) => ({ id: randomUUID(), shopId, userId, role, branchIds });
  state.members.push(
    member(seedIds.teknoShop, seedIds.managerUser, "manager", [seedIds.teknoMerkez, seedIds.teknoKadikoy]),
    member(seedIds.teknoShop, seedIds.mehmetUser, "staff", [seedIds.teknoBornova]),
    member(seedIds.teknoShop, seedIds.elifUser, "staff", [seedIds.teknoKadikoy, seedIds.teknoBornova]),
    member(seedIds.teknoShop, seedIds.canUser, "staff", [seedIds.teknoMerkez, seedIds.teknoDepo]),
    member(seedIds.maviShop, seedIds.leavingUser, "staff", [seedIds.maviMerkez]),
  );
  const branchesOf = { staff: [seedIds.teknoKadikoy], manager: [seedIds.teknoMerkez] };
  for (const { code, role, hoursLeft, used = false } of Object.values(seedInvitations)) {
    state.invitations.push({
      id: randomUUID(),
      shopId: seedIds.teknoShop,
      code,
      role,
      branchIds: branchesOf[role],
      expiresAt: new Date(Date.now() + hoursLeft * 3_600_000).toISOString(),
      used,
      revoked: false,
    });
  }
}
