// @vitest-environment node
// The product's name takes Turkish suffixes by its last vowel (Tamrel'in, Tamrel'i,
// Tamrel'e, Tamrel'de), and no text shown to shop staff speaks of the program's
// build settings.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";
import { accountFormTexts } from "../domain/vocabulary";
import { apiErrorTexts, authErrorTexts } from "../data/errors";
import { appTexts } from "./texts";

const srcDir = join(import.meta.dirname, "..");

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

const confirmation = "Hesap açıldı. E-postanıza gelen bağlantıyla adresinizi doğrulayın, sonra giriş yapın.";

describe("the page's texts", () => {
  it.each([
    [
      "the outdated screen",
      appTexts.outdated.body,
      "Tamrel'in bu sürümü artık desteklenmiyor. Devam etmek için yeni sürüme güncelleyin.",
    ],
    ["print_counter_offline", apiErrorTexts.print_counter_offline, "Dükkândaki bilgisayarda Tamrel'i açın;"],
    ["sign-up without a session", accountFormTexts.confirmationRequired, confirmation],
    ["email_not_confirmed", authErrorTexts.email_not_confirmed, confirmation],
  ])("%s reads right", (_where, text, expected) => {
    expect(text).toContain(expected);
  });

  it("give the name no suffix of another vowel and carry no builder's note", () => {
    const wrongSuffix = /Tamrel\\?'(?:nun|nün|nın|yu|yü|yı|ya|yla|dan|da)\b/;
    const found = sourceFiles(srcDir).flatMap((file) =>
      readFileSync(file, "utf8")
        .split("\n")
        .map((line, index) => ({ where: `${relative(srcDir, file)}:${index + 1}`, line }))
        .filter(({ line }) => wrongSuffix.test(line) || /Supabase ayar/i.test(line)),
    );
    expect(found).toEqual([]);
  });
});
