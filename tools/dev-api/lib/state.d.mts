export const seedIds: Record<
  | "demoUser" | "staffUser" | "pendingUser" | "newUser" | "teknoShop" | "maviShop"
  | "teknoMerkez" | "teknoKadikoy" | "teknoBornova" | "teknoDepo" | "maviMerkez",
  string
>;
export const seedAccounts: Record<"demo" | "staff" | "pending" | "newcomer", { email: string; password: string }>;
