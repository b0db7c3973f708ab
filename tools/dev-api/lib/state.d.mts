export const seedIds: Record<
  | "demoUser" | "staffUser" | "pendingUser" | "newUser" | "teknoShop" | "maviShop"
  | "teknoMerkez" | "teknoKadikoy" | "teknoBornova" | "teknoDepo" | "maviMerkez"
  | "contactOwes" | "contactOwed" | "contactSettled" | "contactWithId" | "contactPlain" | "contactNoPhone",
  string
>;
export const seedAccounts: Record<"demo" | "staff" | "pending" | "newcomer", { email: string; password: string }>;
