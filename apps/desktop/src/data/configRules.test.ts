import { describe, expect, it } from "vitest";
import { configErrorText, configProblems, isPublicClientKey, standInConfig } from "./configRules";

const jwt = (payload: object) =>
  ['{"alg":"HS256","typ":"JWT"}', JSON.stringify(payload)]
    .map((part) => Buffer.from(part).toString("base64url"))
    .join(".") + ".c2lnbmF0dXJl";

describe("isPublicClientKey", () => {
  it.each([
    ["a publishable key", "sb_publishable_abcdefghijklmnopqrstuvwxyz01234", true],
    ["a legacy anon JWT", jwt({ iss: "auth", role: "anon", exp: 2_000_000_000 }), true],
    ["a secret key", "sb_secret_abcdefghijklmnopqrstuvwxyz0123456", false],
    ["a service-role JWT", jwt({ iss: "auth", role: "service_role" }), false],
    ["a JWT without a role", jwt({ iss: "auth" }), false],
    ["a broken JWT", "aaa.%%%.bbb", false],
    ["the bare prefix", "sb_publishable_", false],
    ["a prefix with odd characters", "sb_publishable_abc.def", false],
    ["empty", "", false],
  ])("%s → %s", (_name, key, expected) => {
    expect(isPublicClientKey(key)).toBe(expected);
  });
});

describe("configProblems", () => {
  it("accepts the stand-in settings", () => {
    expect(configProblems(standInConfig)).toEqual([]);
  });

  it("names each bad setting and points at .env.example", () => {
    const problems = configProblems({ apiUrl: "api.example.com", supabaseUrl: "", supabaseKey: "sb_secret_x" });
    expect(problems).toHaveLength(3);
    expect(configErrorText(problems)).toMatch(/\.env\.example/);
  });
});
