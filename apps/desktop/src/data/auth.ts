// The client of the hosted authentication service. Its session lives in the secure
// session store; the API client reads the access token and signs out through it.
import { GoTrueClient, type SupportedStorage } from "@supabase/auth-js";
import { bindSession, setBranchHeader } from "./api";
import { SecureSessionStorage } from "./sessionStorage";

export const authStorageKey = "sb-tamrel-auth-token";

/** How long a sign-out waits for the service before it gives up telling it. */
const serviceWaitMs = 5_000;

interface AuthService {
  url: string;
  apikey: string;
  storage: SupportedStorage;
  fetch: typeof fetch;
}
const services = new WeakMap<GoTrueClient, AuthService>();

export function createAuthClient(
  supabaseUrl: string,
  supabaseKey: string,
  storage: SupportedStorage = SecureSessionStorage,
): GoTrueClient {
  const url = `${supabaseUrl.replace(/\/+$/, "")}/auth/v1`;
  const client = new GoTrueClient({
    url,
    headers: { apikey: supabaseKey },
    storageKey: authStorageKey,
    storage,
    fetch: withLocalLogout(globalThis.fetch.bind(globalThis)),
    autoRefreshToken: true,
    persistSession: true,
    detectSessionInUrl: false,
  });
  services.set(client, { url, apikey: supabaseKey, storage, fetch: globalThis.fetch.bind(globalThis) });
  return client;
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
 * The user's own sign-out. The session leaves this computer first, at once and
 * without the network (the client's own sign-out would first refresh an expired
 * token, retrying for minutes while the service is unreachable); then the service
 * is told, when it answers within a few seconds.
 */
export async function signOut(client: GoTrueClient): Promise<void> {
  const service = services.get(client);
  if (!service) {
    const { error } = await client.signOut();
    if (error) await client.signOut({ scope: "local" });
    return;
  }
  const token = await storedAccessToken(service.storage);
  await service.storage.removeItem(authStorageKey);
  // With nothing stored the client has nothing to refresh: it drops its state and
  // tells its listeners. While a refresh of the expired token still holds the
  // client's lock (retrying an unreachable service), the listeners are told here.
  const done = await within(client.signOut({ scope: "local" }), serviceWaitMs);
  if (!done) await announceSignedOut(client);
  if (token) await tellService(service, token);
}

async function announceSignedOut(client: GoTrueClient): Promise<void> {
  const listeners = client as unknown as {
    _notifyAllSubscribers?: (event: "SIGNED_OUT", session: null) => Promise<void>;
  };
  try {
    await listeners._notifyAllSubscribers?.("SIGNED_OUT", null);
  } catch {
    // A listener's own failure does not bring the session back.
  }
}

async function storedAccessToken(storage: SupportedStorage): Promise<string | null> {
  try {
    const text = await storage.getItem(authStorageKey);
    const token: unknown = text ? JSON.parse(text)?.access_token : null;
    return typeof token === "string" ? token : null;
  } catch {
    return null;
  }
}

async function tellService(service: AuthService, token: string): Promise<void> {
  try {
    await service.fetch(`${service.url}/logout?scope=global`, {
      method: "POST",
      headers: { apikey: service.apikey, authorization: `Bearer ${token}` },
      signal: AbortSignal.timeout(serviceWaitMs),
    });
  } catch {
    // Unreachable: the session is already gone here; the service's ends when it expires.
  }
}

/** Whether work settled within ms. */
function within(work: Promise<unknown>, ms: number): Promise<boolean> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), ms);
    work.then(
      () => (clearTimeout(timer), resolve(true)),
      () => (clearTimeout(timer), resolve(true)),
    );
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
