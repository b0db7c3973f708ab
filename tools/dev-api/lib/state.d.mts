export const seedIds: Record<
  | "demoUser" | "staffUser" | "pendingUser" | "newUser" | "teknoShop" | "maviShop"
  | "teknoMerkez" | "teknoKadikoy" | "teknoBornova" | "teknoDepo" | "maviMerkez"
  | "managerUser" | "mehmetUser" | "elifUser" | "canUser" | "leavingUser"
  | "contactOwes" | "contactOwed" | "contactSettled" | "contactWithId" | "contactPlain" | "contactNoPhone",
  string
>;
export const seedAccounts: Record<
  "demo" | "staff" | "pending" | "newcomer" | "manager" | "mehmet" | "elif" | "can" | "leaving",
  { email: string; password: string }
>;
export const seedInvitations: Record<
  "staff" | "manager" | "expired" | "used",
  { code: string; role: "staff" | "manager"; hoursLeft: number; used?: boolean }
>;
