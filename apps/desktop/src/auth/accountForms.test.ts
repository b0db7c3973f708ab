import { describe, expect, it } from "vitest";
import { checkReset, checkSignUp, nameFieldLimit, type SignUpInput } from "./accountForms";

const good: SignUpInput = {
  firstName: "Ayşe",
  lastName: "Demir",
  email: "  AYSE@Ornek.com ",
  password: "gizli-sifre",
  passwordAgain: "gizli-sifre",
  phone: "",
};

describe("checkSignUp", () => {
  it("normalises the e-mail and leaves a blank phone out", () => {
    expect(checkSignUp({ ...good, phone: "   " })).toEqual({
      ok: true,
      value: { email: "ayse@ornek.com", password: "gizli-sifre", fullName: "Ayşe Demir" },
    });
  });

  it("sends the placeholder's number in E.164 form", () => {
    const checked = checkSignUp({ ...good, phone: "0532 111 22 33" });
    expect(checked.ok && checked.value.phone).toBe("+905321112233");
  });

  it("accepts one-letter names, giving a three-character full name", () => {
    const checked = checkSignUp({ ...good, firstName: " A ", lastName: "B" });
    expect(checked.ok && checked.value.fullName).toBe("A B");
  });

  it.each([
    [{ lastName: "  " }, { lastName: "Adınızı ve soyadınızı girin." }],
    [{ firstName: "" }, { firstName: "Adınızı ve soyadınızı girin." }],
    [{ email: "ayse@" }, { email: "Geçerli bir e-posta adresi girin." }],
    [{ password: "kisa", passwordAgain: "kisa" }, { password: "Şifre en az 8 karakter olmalı." }],
    [{ passwordAgain: "gizli-sifre " }, { passwordAgain: "Şifreler eşleşmiyor." }],
    [{ phone: "12" }, { phone: "Geçerli bir telefon numarası girin (ör. 0532 111 22 33)." }],
  ] as const)("%j shows %j", (change, messages) => {
    expect(checkSignUp({ ...good, ...change })).toEqual({ ok: false, messages });
  });

  it("shows the name message once: under the first name with both empty, the last name only marked", () => {
    const checked = checkSignUp({ ...good, firstName: " ", lastName: "" });
    expect(checked).toEqual({ ok: false, messages: { firstName: "Adınızı ve soyadınızı girin.", lastName: true } });
  });

  it.each([
    ["", 78],
    ["  B  ", 78],
    ["Yılmaz", 73],
  ])("with the other name %j a name field takes at most %i characters, so the joined name fits", (other, limit) => {
    expect(nameFieldLimit(other)).toBe(limit);
    const longest = "a".repeat(limit);
    expect(checkSignUp({ ...good, firstName: longest, lastName: other.trim() || "B" }).ok).toBe(true);
    expect(checkSignUp({ ...good, firstName: longest + "a", lastName: other.trim() || "B" })).toEqual({
      ok: false,
      messages: { firstName: "Adınızı ve soyadınızı girin." },
    });
  });

  it("shows every field's message at once", () => {
    const checked = checkSignUp({
      firstName: "",
      lastName: "",
      email: "",
      password: "",
      passwordAgain: "x",
      phone: "",
    });
    expect(checked.ok ? [] : Object.keys(checked.messages).sort()).toEqual(
      ["email", "firstName", "lastName", "password", "passwordAgain"].sort(),
    );
  });
});

describe("checkReset", () => {
  const base = { email: "a@b.co", password: "yeni-sifre-1" };
  it.each([
    ["12345", false],
    ["12345a", false],
    [" 123456 ", true],
    ["1234567890", true],
  ])("code %j passes: %s", (code, passes) => {
    const checked = checkReset({ ...base, code });
    expect(checked.ok).toBe(passes);
    if (!checked.ok) expect(checked.messages).toEqual({ code: "Kod geçersiz ya da süresi dolmuş." });
  });
});
