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
    fetch: withLocalLogout(globalThis.fetch.bind(globalThis)),
    autoRefreshToken: true,
    persistSession: true,
    detectSessionInUrl: false,
  });
}

/**
 * A local sign-out forgets the session on this computer without telling the
 * service. The client still calls the service's logout with scope "local" and
 * keeps the session when that call fails (offline), so that call is answered here.
 */
export function withLocalLogout(fetchImpl: typeof fetch): typeof fetch {
  return (input, init) => {
    const url = new URL(typeof input === "string" ? input : input instanceof URL ? input.href : input.url);
    if (url.pathname.endsWith("/logout") && url.searchParams.get("scope") === "local") {
      return Promise.resolve(new Response(null, { status: 204 }));
    }
    return fetchImpl(input, init);
  };
}

/**
 * The user's own sign-out: tells the service when it can be reached, and always
 * ends the session on this computer.
 */
export async function signOut(client: GoTrueClient): Promise<void> {
  const { error } = await client.signOut();
  if (error) await client.signOut({ scope: "local" });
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
