import { AuthApiError, AuthRetryableFetchError } from "@supabase/auth-js";
import { describe, expect, it } from "vitest";
import {
  ApiError,
  apiErrorTexts,
  authErrorMessage,
  codeMessage,
  errorMessage,
  failedFieldOf,
  networkText,
} from "./errors";

describe("error texts", () => {
  it("has one message for each of the 43 codes", () => {
    expect(Object.keys(apiErrorTexts)).toHaveLength(43);
    expect(apiErrorTexts.print_counter_offline).toContain('"Telefondan yazdırma"yı');
  });

  it.each([
    [new ApiError(422, "overpaid"), "Ödenen tutar son fiyatı aşıyor. Fazlasını iade olarak girin."],
    [new ApiError(0, "network"), networkText],
    [new ApiError(500, "internal"), "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin."],
    [new ApiError(409, "added_later"), "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin."],
    [new ApiError(409, "toString"), "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin."],
    [new TypeError("x is undefined"), "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin."],
    ["a string", "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin."],
  ])("errorMessage(%s)", (error, text) => {
    expect(errorMessage(error)).toBe(text);
  });

  it("codeMessage of an unknown code is the general one", () => {
    expect(codeMessage("new_code")).toBe(apiErrorTexts.internal);
    expect(codeMessage("last_branch")).toBe("Açık en az bir şube kalmalı.");
  });

  it("ApiError carries status, code and details, and its message is the code", () => {
    const error = new ApiError(409, "contact_exists", { contactId: "c" });
    expect([error.status, error.code, error.details, error.message]).toEqual([
      409,
      "contact_exists",
      { contactId: "c" },
      "contact_exists",
    ]);
  });
});

describe("authErrorMessage", () => {
  it.each([
    [new AuthApiError("Invalid login credentials", 400, "invalid_credentials"), "E-posta ya da şifre hatalı."],
    [new AuthApiError("exists", 422, "email_exists"), "Bu e-postayla bir hesap zaten var. Giriş yapmayı deneyin."],
    [new AuthApiError("expired", 403, "otp_expired"), "Kod geçersiz ya da süresi dolmuş."],
    [
      new AuthApiError("slow down", 429, "over_email_send_rate_limit"),
      "Çok fazla deneme yaptınız. Biraz bekleyip tekrar deneyin.",
    ],
    [new AuthApiError("odd", 400, "something_new"), "Bir sorun oluştu. Lütfen tekrar deneyin."],
    [new Error("not an auth error"), "Bir sorun oluştu. Lütfen tekrar deneyin."],
    [new AuthRetryableFetchError("Failed to fetch", 0), undefined],
  ])("%s", (error, text) => {
    expect(authErrorMessage(error)).toBe(text);
  });
});

describe("failedFieldOf", () => {
  it.each([
    ["a refusal naming its field", new ApiError(400, "validation_failed", { field: "name" }), "name"],
    ["a refusal with a reason only", new ApiError(400, "validation_failed", { reason: "nothing to update" }), null],
    ["a refusal without details", new ApiError(400, "validation_failed"), null],
    ["a field that is not a text", new ApiError(400, "validation_failed", { field: 3 }), null],
    ["another code naming a field", new ApiError(409, "repair_closed", { field: "name" }), null],
    ["no answer at all", new ApiError(0, "network"), null],
    ["a thrown programming error", new TypeError("x"), null],
  ])("%s gives %j", (_what, error, field) => {
    expect(failedFieldOf(error)).toBe(field);
  });
});
