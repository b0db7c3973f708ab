import { describe, expect, it, vi } from "vitest";
import { AuthApiError, AuthRetryableFetchError } from "@supabase/auth-js";
import { networkText } from "../data/errors";
import { passwordFormProblem, sendPasswordChange, type PasswordAuth } from "./password";

const ok = { error: null };

function fakeAuth(signIn: unknown = ok, update: unknown = ok) {
  return {
    signInWithPassword: vi.fn(async () => signIn as { error: unknown }),
    updateUser: vi.fn(async () => update as { error: unknown }),
  } satisfies PasswordAuth;
}

/** What the card does on a press: check, then send only when the check passes. */
async function press(auth: PasswordAuth, form: { current: string; password: string; confirm: string }) {
  return passwordFormProblem(form) ?? (await sendPasswordChange(auth, "demo@tamrel.test", form));
}

describe("password change", () => {
  it.each([
    [
      "a 7-character password",
      { current: "eski-sifre", password: "1234567", confirm: "1234567" },
      "Şifre en az 8 karakter olmalı.",
    ],
    [
      "a mismatch",
      { current: "eski-sifre", password: "yeni-sifre-1", confirm: "yeni-sifre-2" },
      "Yeni şifreler aynı değil.",
    ],
    [
      "an empty current password",
      { current: "", password: "yeni-sifre-1", confirm: "yeni-sifre-1" },
      "Mevcut şifre hatalı.",
    ],
  ])("%s gives its message and calls nothing", async (_what, form, message) => {
    const auth = fakeAuth();
    expect(await press(auth, form)).toBe(message);
    expect(auth.signInWithPassword).not.toHaveBeenCalled();
    expect(auth.updateUser).not.toHaveBeenCalled();
  });

  const form = { current: "eski-sifre", password: "yeni-sifre-1", confirm: "yeni-sifre-1" };

  it("proves the current password with the signed-in e-mail, then sets the new one", async () => {
    const auth = fakeAuth();
    expect(await press(auth, form)).toBeNull();
    expect(auth.signInWithPassword).toHaveBeenCalledWith({ email: "demo@tamrel.test", password: "eski-sifre" });
    expect(auth.updateUser).toHaveBeenCalledWith({ password: "yeni-sifre-1" });
  });

  it.each([
    [
      "a wrong current password",
      new AuthApiError("Invalid login credentials", 400, "invalid_credentials"),
      "Mevcut şifre hatalı.",
    ],
    [
      "rate limiting",
      new AuthApiError("too many", 429, "over_request_rate_limit"),
      "Çok fazla deneme yaptınız. Biraz bekleyip tekrar deneyin.",
    ],
    ["an unreachable service", new AuthRetryableFetchError("fetch failed", 0), networkText],
  ])("stops at the sign-in on %s, before any update", async (_what, error, message) => {
    const auth = fakeAuth({ error });
    expect(await press(auth, form)).toBe(message);
    expect(auth.updateUser).not.toHaveBeenCalled();
  });

  it.each([
    ["the same password", new AuthApiError("same", 422, "same_password"), "Yeni şifre eskisinden farklı olmalı."],
    ["an unreachable service", new AuthRetryableFetchError("fetch failed", 0), networkText],
  ])("shows the update's failure on %s", async (_what, error, message) => {
    expect(await press(fakeAuth(ok, { error }), form)).toBe(message);
  });

  it("answers a thrown network failure with the network text", async () => {
    const auth = fakeAuth();
    auth.signInWithPassword.mockRejectedValueOnce(new AuthRetryableFetchError("fetch failed", 0));
    expect(await press(auth, form)).toBe(networkText);
  });
});
