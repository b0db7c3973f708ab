// @vitest-environment node
// The authentication client's operations that the sign-in, sign-up, reset and
// password screens rely on, against the stand-in, with the texts they show.
import type { GoTrueClient } from "@supabase/auth-js";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startDevApi, type RunningDevApi } from "../../../../tools/dev-api/server.mjs";
import { seedAccounts } from "../../../../tools/dev-api/lib/state.mjs";
import { unwrapResponse } from "./api";
import { authStorageKey, bindAuthClient, createAuthClient, signOut } from "./auth";
import { standInConfig } from "./configRules";
import { authErrorMessage } from "./errors";

vi.setConfig({ testTimeout: 20_000, hookTimeout: 20_000 });

let server: RunningDevApi;
let auth: GoTrueClient;
let stored: Map<string, string>;

const post = (path: string, body: unknown) =>
  fetch(`${server.url}${path}`, { method: "POST", body: JSON.stringify(body) });
const lastCode = async (to: string) =>
  (await (await fetch(`${server.url}/__test/mail?to=${encodeURIComponent(to)}`)).json()).code as string;

beforeAll(async () => {
  server = await startDevApi({ port: 0 });
  stored = new Map();
  auth = createAuthClient(server.url, standInConfig.supabaseKey, {
    getItem: async (k) => stored.get(k) ?? null,
    setItem: async (k, v) => void stored.set(k, v),
    removeItem: async (k) => void stored.delete(k),
  });
});
afterAll(async () => {
  await auth.stopAutoRefresh();
  await server.close();
});
beforeEach(() => post("/__test/reset", {}));
afterEach(() => auth.signOut({ scope: "local" }));

const messageOf = (error: unknown) => authErrorMessage(error);

describe("sign-in", () => {
  it("keeps the session in the storage it was given", async () => {
    const { data, error } = await auth.signInWithPassword(seedAccounts.demo);
    expect(error).toBeNull();
    expect(data.session?.user.email).toBe(seedAccounts.demo.email);
    expect([...stored.keys()]).toContain("sb-tamrel-auth-token");
  });

  it.each([
    ["a wrong password", { ...seedAccounts.demo, password: "yanlis-1234" }, "E-posta ya da şifre hatalı."],
    ["an unknown address", { email: "kimse@tamrel.test", password: "whatever-1" }, "E-posta ya da şifre hatalı."],
    [
      "an unconfirmed address",
      seedAccounts.pending,
      "Hesap açıldı. E-postanıza gelen bağlantıyla adresinizi doğrulayın, sonra giriş yapın.",
    ],
  ])("refuses %s with its text", async (_name, account, text) => {
    const { error } = await auth.signInWithPassword(account);
    expect(messageOf(error)).toBe(text);
  });

  it("rate-limits repeated failures", async () => {
    await post("/__test/config", { signInAttemptsPerMinute: 2 });
    for (let i = 0; i < 2; i += 1) await auth.signInWithPassword({ ...seedAccounts.demo, password: "yanlis-1234" });
    const { error } = await auth.signInWithPassword(seedAccounts.demo);
    expect(messageOf(error)).toBe("Çok fazla deneme yaptınız. Biraz bekleyip tekrar deneyin.");
  });

  it("gives no text when the service cannot be reached", async () => {
    const offline = createAuthClient("http://127.0.0.1:9", standInConfig.supabaseKey, {
      getItem: async () => null,
      setItem: async () => {},
      removeItem: async () => {},
    });
    const { error } = await offline.signInWithPassword(seedAccounts.demo);
    expect(error).not.toBeNull();
    expect(messageOf(error)).toBeUndefined();
  });
});

describe("sign-up", () => {
  const account = { email: "yeni.dukkan@tamrel.test", password: "guclu-sifre-1" };

  it("answers with a session, and refuses the same address again", async () => {
    const first = await auth.signUp({
      ...account,
      options: { data: { full_name: "Can Yıldız", phone: "+905321112233" } },
    });
    expect(first.error).toBeNull();
    expect(first.data.session).not.toBeNull();
    const again = await auth.signUp(account);
    expect(messageOf(again.error)).toBe("Bu e-postayla bir hesap zaten var. Giriş yapmayı deneyin.");
  });

  it("answers without a session while e-mails must be confirmed", async () => {
    await post("/__test/config", { confirmEmail: true });
    const { data, error } = await auth.signUp(account);
    expect(error).toBeNull();
    expect(data.session).toBeNull();
  });

  it("refuses a short password", async () => {
    const { error } = await auth.signUp({ ...account, password: "kisa" });
    expect(messageOf(error)).toBe("Şifre en az 8 karakter olmalı.");
  });
});

describe("password reset by code", () => {
  const email = seedAccounts.demo.email;

  it("sends a code, verifies it into a session and sets the new password", async () => {
    expect((await auth.resetPasswordForEmail(email)).error).toBeNull();
    const token = await lastCode(email);
    expect(token).toMatch(/^\d{6}$/);
    const verified = await auth.verifyOtp({ email, token, type: "recovery" });
    expect(verified.error).toBeNull();
    expect(verified.data.session).not.toBeNull();

    const same = await auth.updateUser({ password: seedAccounts.demo.password });
    expect(messageOf(same.error)).toBe("Yeni şifre eskisinden farklı olmalı.");
    expect((await auth.updateUser({ password: "yeni-sifre-2026" })).error).toBeNull();

    await auth.signOut({ scope: "local" });
    expect((await auth.signInWithPassword({ email, password: "yeni-sifre-2026" })).error).toBeNull();
  });

  it("refuses a wrong or expired code", async () => {
    await auth.resetPasswordForEmail(email);
    const wrong = await auth.verifyOtp({
      email,
      token: "000000" === (await lastCode(email)) ? "111111" : "000000",
      type: "recovery",
    });
    expect(messageOf(wrong.error)).toBe("Kod geçersiz ya da süresi dolmuş.");

    await post("/__test/reset", {});
    await post("/__test/config", { recoveryCodeMs: -1 });
    await auth.resetPasswordForEmail(email);
    const expired = await auth.verifyOtp({ email, token: await lastCode(email), type: "recovery" });
    expect(messageOf(expired.error)).toBe("Kod geçersiz ya da süresi dolmuş.");
  });

  it("limits how often codes are sent to one address", async () => {
    await auth.resetPasswordForEmail(email);
    const { error } = await auth.resetPasswordForEmail(email);
    expect(messageOf(error)).toBe("Çok fazla deneme yaptınız. Biraz bekleyip tekrar deneyin.");
  });
});

describe("sessions", () => {
  it("refreshes the access token with the refresh token", async () => {
    await auth.signInWithPassword(seedAccounts.demo);
    const before = (await auth.getSession()).data.session!;
    const { data, error } = await auth.refreshSession();
    expect(error).toBeNull();
    expect(data.session?.refresh_token).not.toBe(before.refresh_token);
  });

  it("a global sign-out ends the session at the service too", async () => {
    await auth.signInWithPassword(seedAccounts.demo);
    const token = (await auth.getSession()).data.session!.access_token;
    await auth.signOut();
    const me = await fetch(`${server.url}/v1/me`, { headers: { authorization: `Bearer ${token}` } });
    expect(me.status).toBe(401);
  });
});

describe("sign-out without the service", () => {
  // A client whose service cannot be reached, holding the session that `auth` stored.
  const unreachableClient = () =>
    createAuthClient("http://127.0.0.1:1", standInConfig.supabaseKey, {
      getItem: async (k) => stored.get(k) ?? null,
      setItem: async (k, v) => void stored.set(k, v),
      removeItem: async (k) => void stored.delete(k),
    });

  it.each([
    [
      "the local sign-out after a 401",
      async (c: GoTrueClient) => {
        // Through the program's own binding: a 401 answer reaching the API client.
        bindAuthClient(c);
        const unauthorized = new Response(JSON.stringify({ error: { code: "unauthorized" } }), { status: 401 });
        await expect(unwrapResponse(Promise.resolve(unauthorized))).rejects.toMatchObject({ code: "unauthorized" });
      },
    ],
    ["the user's own sign-out", (c: GoTrueClient) => signOut(c)],
  ])("%s forgets the session on this computer", async (_name, signOutWith) => {
    const { error } = await auth.signInWithPassword(seedAccounts.demo);
    expect(error).toBeNull();
    expect(stored.has(authStorageKey)).toBe(true);
    const offline = unreachableClient();
    await signOutWith(offline);
    await vi.waitFor(() => expect(stored.has(authStorageKey)).toBe(false));
    expect((await offline.getSession()).data.session).toBeNull();
    await offline.stopAutoRefresh();
  });

  it("the user's own sign-out with an expired access token ends at once", async () => {
    const { error } = await auth.signInWithPassword(seedAccounts.demo);
    expect(error).toBeNull();
    const session = JSON.parse(stored.get(authStorageKey)!);
    stored.set(authStorageKey, JSON.stringify({ ...session, expires_at: Math.floor(Date.now() / 1000) - 3600 }));
    const offline = unreachableClient();
    await offline.stopAutoRefresh();
    const signedOut: string[] = [];
    offline.onAuthStateChange((event) => void signedOut.push(event));
    const started = Date.now();
    await signOut(offline);
    expect(Date.now() - started).toBeLessThan(8_000);
    expect(stored.has(authStorageKey)).toBe(false);
    expect(signedOut).toContain("SIGNED_OUT");
  });

  it("the user's own sign-out still ends the session at the service when it answers", async () => {
    await auth.signInWithPassword(seedAccounts.demo);
    const token = (await auth.getSession()).data.session!.access_token;
    await signOut(auth);
    expect(stored.has(authStorageKey)).toBe(false);
    const me = await fetch(`${server.url}/v1/me`, { headers: { authorization: `Bearer ${token}` } });
    expect(me.status).toBe(401);
  });
});
