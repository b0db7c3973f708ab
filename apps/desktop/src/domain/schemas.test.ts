process.env.TZ = "UTC";

import { afterEach, describe, expect, it, vi } from "vitest";
import { failedFields, maxLengthOf, SharedSchemas as S } from "./schemas";

const BRANCH = "3f2a9c1e-7b4d-4e8a-9c3b-5d6e7f8a9b0c";
const IMEI_A = "490154203237518";
const IMEI_B = "356938035643809";
const IMEI_C = "000000000000000";

describe("phone fields", () => {
  it("phoneSchema refuses an empty text and outputs E.164", () => {
    expect(S.phoneSchema.safeParse("").success).toBe(false);
    expect(S.phoneSchema.parse("0532 111 22 33")).toBe("+905321112233");
  });

  it("blank as absent leaves the phone out of the body", () => {
    const body = S.profile.parse({ fullName: " Ali Veli ", phone: "   " });
    expect(body).toEqual({ fullName: "Ali Veli" });
    expect("phone" in body).toBe(false);
  });

  it("blank as null clears a stored phone in an edit body", () => {
    const edit = S.blankAsNull(S.phoneSchema);
    expect(edit.parse("  ")).toBeNull();
    expect(edit.parse("+90 532 111 22 33")).toBe("+905321112233");
    expect(edit.safeParse("123").success).toBe(false);
  });
});

describe("emailSchema", () => {
  it.each([
    ["  Ali.Veli@Example.COM ", "ali.veli@example.com"],
    ["o'neil+shop@mail.example.com.tr", "o'neil+shop@mail.example.com.tr"],
  ])("accepts %j as %j", (text, email) => {
    expect(S.emailSchema.parse(text)).toBe(email);
  });

  it.each([
    "ali@example",
    "ali@example.c",
    "ali.@example.com",
    "ali'@example.com",
    "a..b@example.com",
    "@example.com",
    "ali@-x.com",
  ])("refuses %j", (text) => {
    expect(S.emailSchema.safeParse(text).success).toBe(false);
  });

  it("limits contact addresses to 254 characters", () => {
    const long = `${"a".repeat(250)}@example.com`;
    expect(S.emailSchema.safeParse(long).success).toBe(true);
    expect(S.contactEmailSchema.safeParse(long).success).toBe(false);
  });
});

describe("identifiers", () => {
  it("nationalIdSchema takes digits typed with blanks or dashes", () => {
    expect(S.nationalIdSchema.parse("123 456-789 50")).toBe("12345678950");
    expect(S.nationalIdSchema.safeParse("12345678951").error?.issues[0].message).toBe("invalid national id");
  });

  it("an identifier list merges repeats and allows two IMEIs and one serial", () => {
    const list = S.identifierListSchema.parse([
      { kind: "imei", value: IMEI_A },
      { kind: "imei", value: ` ${IMEI_A.slice(0, 5)} ${IMEI_A.slice(5)}` },
      { kind: "serial", value: " f2l x9k " },
    ]);
    expect(list).toEqual([
      { kind: "imei", value: IMEI_A },
      { kind: "serial", value: "F2LX9K" },
    ]);
  });

  it.each([
    ["three IMEIs", [IMEI_A, IMEI_B, IMEI_C].map((value) => ({ kind: "imei", value }))],
    [
      "two serials",
      [
        { kind: "serial", value: "ABC" },
        { kind: "serial", value: "DEF" },
      ],
    ],
    ["an invalid IMEI", [{ kind: "imei", value: "490154203237519" }]],
    ["a serial too short", [{ kind: "serial", value: " a b " }]],
  ])("refuses %s", (_, list) => {
    expect(S.identifierListSchema.safeParse(list).success).toBe(false);
  });

  it.each([
    [{ kind: "pin", value: "1234" }, true],
    [{ kind: "pin", value: "123" }, false],
    [{ kind: "pin", value: "12a4" }, false],
    [{ kind: "password", value: " x " }, true],
    [{ kind: "password", value: "" }, false],
    [{ kind: "pattern", value: "1-2-3-6" }, true],
    [{ kind: "pattern", value: "1-2-3" }, false],
    [{ kind: "face", value: "1234" }, false],
  ])("passcode %j → %s", (passcode, ok) => {
    expect(S.repairLock.safeParse(passcode).success).toBe(ok);
  });
});

describe("numbers, days and ids", () => {
  it.each([
    [undefined, 0],
    ["40", 40],
    [40, 40],
    ["5000", 5000],
    ["5001", null],
    ["-1", null],
    ["2.5", null],
    ["", null],
    ["abc", null],
  ])("offsetSchema(%j) → %j", (input, output) => {
    const result = S.offsetSchema.safeParse(input);
    expect(result.success ? result.data : null).toBe(output);
  });

  it("flagSchema reads 0, 1 and absent", () => {
    expect(S.flagSchema.parse("1")).toBe(true);
    expect(S.flagSchema.parse("0")).toBe(false);
    expect(S.flagSchema.parse(undefined)).toBe(false);
    expect(S.flagSchema.safeParse("yes").success).toBe(false);
  });

  it("amount bounds", () => {
    expect(S.amountSchema.safeParse(0).success).toBe(true);
    expect(S.positiveAmountSchema.safeParse(0).success).toBe(false);
    expect(S.amountSchema.safeParse(10_000_000_001).success).toBe(false);
    expect(S.amountSchema.safeParse(12.5).success).toBe(false);
  });

  it.each([
    ["2024-02-29", true],
    ["2025-02-29", false],
  ])("daySchema(%s) → %s", (day, ok) => {
    expect(S.daySchema.safeParse(day).success).toBe(ok);
  });

  it.each([
    ["2025-01-06T11:30:00Z", true],
    ["2025-01-06T11:30:00.123+03:00", true],
    ["2025-01-06T11:30Z", false],
    ["2025-01-06T11:30:00", false],
  ])("instantSchema(%s) → %s", (instant, ok) => {
    expect(S.instantSchema.safeParse(instant).success).toBe(ok);
  });

  it.each([
    [BRANCH, true],
    [BRANCH.toUpperCase(), true],
    ["00000000-0000-0000-0000-000000000000", true],
    ["3f2a9c1e-7b4d-9e8a-9c3b-5d6e7f8a9b0c", false],
    ["3f2a9c1e-7b4d-4e8a-7c3b-5d6e7f8a9b0c", false],
    ["3f2a9c1e7b4d4e8a9c3b5d6e7f8a9b0c", false],
  ])("idSchema(%s) → %s", (id, ok) => {
    expect(S.idSchema.safeParse(id).success).toBe(ok);
  });

  it("modulesSchema keeps the canonical order without repeats", () => {
    expect(S.modulesSchema.parse(["products", "repairs", "products"])).toEqual(["repairs", "products"]);
    expect(S.modulesSchema.safeParse([]).success).toBe(false);
    expect(S.modulesSchema.safeParse(["repairs", "shoes"]).success).toBe(false);
  });
});

describe("texts", () => {
  it.each([
    [S.invitationCode, " ab12cd34 ", "AB12CD34"],
    [S.contactName, "  ismail ılgaz ", "İsmail Ilgaz"],
    [S.customMoneyCategory, "  Tamir \n  ortaklığı ", "Tamir ortaklığı"],
    [S.barcode, " 869 0000 1234 5 ", "869000012345"],
    [S.modelSearchText, " İPHONE ıı ", "iPHONE ii"],
  ] as const)("normalises %#", (schema, input, output) => {
    expect(schema.parse(input)).toBe(output);
  });

  it("refuses blank names and codes of the wrong length", () => {
    expect(S.contactName.safeParse("   ").success).toBe(false);
    expect(S.invitationCode.safeParse("ABC").success).toBe(false);
    expect(S.searchText().safeParse("x".repeat(61)).success).toBe(false);
  });
});

describe("form bodies", () => {
  it("sign-up trims and normalises what it sends", () => {
    expect(
      S.signUp.parse({ fullName: "  A B ", email: " A@B.CO ", password: "12345678", phone: "0532 111 22 33" }),
    ).toEqual({ fullName: "A B", email: "a@b.co", password: "12345678", phone: "+905321112233" });
  });

  it("reports the failing fields by name", () => {
    const result = S.signUp.safeParse({ fullName: "A", email: "x", password: "short", phone: "12" });
    expect(result.success).toBe(false);
    expect(failedFields(result.error!)).toEqual(new Set(["fullName", "email", "password", "phone"]));
  });

  it("password change reports a mismatch on confirm", () => {
    const result = S.passwordChange.safeParse({ current: "old", password: "12345678", confirm: "12345679" });
    expect(result.error?.issues.map((issue) => [issue.path, issue.message])).toEqual([
      [["confirm"], "passwords differ"],
    ]);
  });

  it("password reset takes a 6 to 10 digit code", () => {
    const body = { email: "a@b.co", password: "12345678" };
    expect(S.passwordReset.parse({ ...body, code: " 123456 " }).code).toBe("123456");
    expect(S.passwordReset.safeParse({ ...body, code: "12345" }).success).toBe(false);
    expect(S.passwordReset.safeParse({ ...body, code: "12345a" }).success).toBe(false);
  });

  it("catalogue model trims and checks the category", () => {
    expect(S.catalogueModel.parse({ brand: " Apple ", name: " iPhone 13 ", category: "phone" })).toEqual({
      brand: "Apple",
      name: "iPhone 13",
      category: "phone",
    });
    expect(S.catalogueModel.safeParse({ brand: "", name: "x", category: "phone" }).success).toBe(false);
    expect(S.catalogueModel.safeParse({ brand: "a", name: "x", category: "toaster" }).success).toBe(false);
  });
});

describe("money entry body", () => {
  afterEach(() => vi.useRealTimers());
  const entry = { branchId: BRANCH, kind: "expense", category: "rent", amount: 150000, method: "cash" };

  it("drops a custom name for a fixed category and an empty note", () => {
    const body = S.moneyEntry.parse({ ...entry, customCategory: "x", note: "  " });
    expect(body).toEqual(entry);
    expect(Object.keys(body)).not.toContain("note");
  });

  it("cleans and requires the custom name of a custom category", () => {
    const custom = { ...entry, category: "custom" };
    expect(S.moneyEntry.parse({ ...custom, customCategory: "  Çay   ocağı " }).customCategory).toBe("Çay ocağı");
    expect(failedFields(S.moneyEntry.safeParse({ ...custom, customCategory: "  " }).error!)).toEqual(
      new Set(["customCategory"]),
    );
  });

  it.each([
    ["a category of the other kind", { category: "scrap" }, "category"],
    ["an amount of 0", { amount: 0 }, "amount"],
    ["an amount above the limit", { amount: 1_000_000_001 }, "amount"],
    ["a note too long", { note: "x".repeat(501) }, "note"],
  ])("refuses %s", (_, change, field) => {
    const result = S.moneyEntry.safeParse({ ...entry, ...change });
    expect(result.success).toBe(false);
    expect(failedFields(result.error!).has(field)).toBe(true);
  });

  it("refuses a day after today in Istanbul", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2025-01-05T21:30:00Z")); // already 6 January in Istanbul
    expect(S.moneyEntry.safeParse({ ...entry, occurredOn: "2025-01-06" }).success).toBe(true);
    expect(S.moneyEntry.safeParse({ ...entry, occurredOn: "2025-01-07" }).success).toBe(false);
  });
});

describe("IMEI check body", () => {
  it("reduces the IMEI to digits and turns empty texts into null", () => {
    expect(
      S.imeiCheck.parse({
        branchId: BRANCH,
        imei: ` ${IMEI_A.slice(0, 7)}-${IMEI_A.slice(7)} `,
        statusText: " KAYITLI ",
        model: "",
        providerDate: "06.01.2025",
      }),
    ).toEqual({ branchId: BRANCH, imei: IMEI_A, statusText: "KAYITLI", model: null, providerDate: "06.01.2025" });
  });

  it("reads a registry answer and ignores other keys", () => {
    const answer = S.imeiRegistryAnswer.parse({
      TURKIYESESSIONID: "abc_123-x",
      return: true,
      login: 0,
      extra: 1,
      data: { asyncFinished: true, resultCode: 0, durum: "KAYITLI" },
    });
    expect(answer).not.toHaveProperty("extra");
    expect(S.imeiRegistryAnswer.safeParse({ TURKIYESESSIONID: "a b", return: true, login: 0 }).success).toBe(false);
  });
});

describe("maxLengthOf", () => {
  it.each([
    ["the full name", S.fullName, 80],
    ["a new shop's name", S.shopCreate.shape.name, 80],
    ["an invitation code", S.invitationCode, 8],
    ["a contact's e-mail", S.contactEmailSchema, 254],
    ["a password", S.passwordSchema, undefined],
    ["a phone", S.phoneSchema, undefined],
  ])("%s allows %j characters", (_what, schema, max) => {
    expect(maxLengthOf(schema)).toBe(max);
  });
});
