// Rules for the three build-time settings. Kept free of browser and Vite imports so
// that the build (vite.config.ts) and the page check the very same rules.

export interface AppConfig {
  apiUrl: string;
  supabaseUrl: string;
  supabaseKey: string;
}

/** The stand-in services of tools/dev-api, used by development and test builds. */
export const standInConfig: AppConfig = {
  apiUrl: "http://127.0.0.1:8787",
  supabaseUrl: "http://127.0.0.1:8787",
  supabaseKey: "sb_publishable_tamrel_stand_in_000000000000000",
};

const PUBLISHABLE_PREFIX = "sb_publishable_";

function isAbsoluteUrl(value: unknown): value is string {
  if (typeof value !== "string" || value === "") return false;
  try {
    const url = new URL(value);
    return url.protocol === "https:" || url.protocol === "http:";
  } catch {
    return false;
  }
}

function decodeJwtPayload(token: string): unknown {
  const parts = token.split(".");
  if (parts.length !== 3) return undefined;
  try {
    const base64 = parts[1].replace(/-/g, "+").replace(/_/g, "/");
    const padded = base64 + "=".repeat((4 - (base64.length % 4)) % 4);
    const binary = atob(padded);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    return JSON.parse(new TextDecoder().decode(bytes));
  } catch {
    return undefined;
  }
}

/**
 * Whether a key is the auth service's public client key: a publishable key, or a
 * legacy JWT whose role is "anon". The page ships inside the program, so a secret
 * or service-role key here would hand every shop's data to anyone who unpacks it.
 */
export function isPublicClientKey(key: unknown): key is string {
  if (typeof key !== "string") return false;
  if (key.startsWith(PUBLISHABLE_PREFIX)) {
    return /^[A-Za-z0-9_]+$/.test(key.slice(PUBLISHABLE_PREFIX.length));
  }
  const payload = decodeJwtPayload(key);
  return typeof payload === "object" && payload !== null && (payload as { role?: unknown }).role === "anon";
}

/** The problems of a configuration, one line each; empty when it is usable. */
export function configProblems(config: Partial<Record<keyof AppConfig, unknown>>): string[] {
  const problems: string[] = [];
  if (!isAbsoluteUrl(config.apiUrl)) problems.push("apiUrl must be an absolute http(s) URL");
  if (!isAbsoluteUrl(config.supabaseUrl)) problems.push("supabaseUrl must be an absolute http(s) URL");
  if (typeof config.supabaseKey !== "string" || config.supabaseKey.length === 0) {
    problems.push("supabaseKey is missing");
  } else if (!isPublicClientKey(config.supabaseKey)) {
    problems.push('supabaseKey is not the public client key (expected "sb_publishable_…" or a JWT with role "anon")');
  }
  return problems;
}

export function configErrorText(problems: string[]): string {
  return (
    "Tamrel build-time settings are missing or invalid (" +
    problems.join("; ") +
    "). Copy apps/desktop/.env.example to apps/desktop/.env and fill it in."
  );
}
