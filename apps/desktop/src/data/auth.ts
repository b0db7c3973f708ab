// The client of the hosted authentication service. Its session lives in the secure
// session store; the API client reads the access token and signs out through it.
import { GoTrueClient, type SupportedStorage } from "@supabase/auth-js";
import { bindSession, setBranchHeader } from "./api";
import { SecureSessionStorage } from "./sessionStorage";

export const authStorageKey = "sb-tamrel-auth-token";

export function createAuthClient(
  supabaseUrl: string,
  supabaseKey: string,
  storage: SupportedStorage = SecureSessionStorage,
): GoTrueClient {
  return new GoTrueClient({
    url: `${supabaseUrl.replace(/\/+$/, "")}/auth/v1`,
    headers: { apikey: supabaseKey },
    storageKey: authStorageKey,
    storage,
    autoRefreshToken: true,
    persistSession: true,
    detectSessionInUrl: false,
  });
}

/**
 * Binds a client to the API client: the bearer token, the local sign-out on 401,
 * and no branch header once the session is gone, however it ended.
 */
export function bindAuthClient(client: GoTrueClient): void {
  client.onAuthStateChange((_event, session) => {
    if (!session) setBranchHeader(null);
  });
  bindSession({
    async accessToken() {
      const { data } = await client.getSession();
      return data.session?.access_token ?? null;
    },
    signOutLocally() {
      setBranchHeader(null);
      void client.signOut({ scope: "local" });
    },
  });
}
