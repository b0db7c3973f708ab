// The shop's workbook: saved through the shell bridge (exact bytes, the path to
// reveal) or downloaded by the browser; progress, cancel in a stall, failures that
// leave the user signed in; and the file itself opened by a real spreadsheet reader.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, beforeEach, describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import {
  armFault,
  browserSuite,
  configureStandIn,
  freshSignIn,
  scaled,
  screenshots,
  standInCalls,
  standInUrl,
  tokenOf,
  until,
  waitForStandInCall,
} from "./support.mjs";

let site;
let page;
let shell;
let work;
const saved = [];
const failureText = "Dosya hazırlanamadı. İnternet bağlantınızı kontrol edip tekrar deneyin.";
const saveFailureText =
  "Dosya İndirilenler klasörüne kaydedilemedi. Klasöre yazılabildiğini ve diskte yer olduğunu kontrol edip tekrar deneyin.";
const istanbulToday = () => new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Istanbul" }).format(new Date());

// A loaded test machine answers slowly; the waits stay bounded but roomier.
const suite = browserSuite({ timeout: 20_000, fakeShell: true, ready: () => ({ site, page, shell } = suite) });
before(async () => {
  work = await mkdtemp(join(tmpdir(), "tamrel-export-"));
});
after(() => rm(work, { recursive: true, force: true }));

beforeEach(() => {
  saved.length = 0;
  shell.calls.length = 0;
  shell.answer("save_download", ({ name, data }) => {
    // The file travels as the body posted to the save route, never as a bridge message.
    assert.ok(Buffer.isBuffer(data));
    saved.push({ name, data });
    return `/root/İndirilenler/${name}`;
  });
});

const exportDialog = () => page.getByRole("dialog", { name: "Verileri dışa aktar" });
const startButton = () => exportDialog().getByRole("button", { name: "Excel olarak indir" });

async function openExport(settings) {
  await freshSignIn(page, site.url, seedAccounts.demo, "/analytics", { settings });
  await page.getByRole("button", { name: "Excel'e aktar" }).click();
  await exportDialog().waitFor();
}

async function workbookFromStandIn(query, headers = {}) {
  const answer = await fetch(`${standInUrl}/v1/shops/${seedIds.teknoShop}/export?${query}`, {
    headers: { authorization: `Bearer ${await tokenOf(seedAccounts.demo)}`, "x-desktop-version": "0.1.2", ...headers },
  });
  return Buffer.from(await answer.arrayBuffer());
}

/** What Debian's openpyxl reads from a workbook: sheet names, header rows, chosen rows. */
function readWorkbook(file) {
  const script = `
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
out = {"sheets": wb.sheetnames, "headers": {}, "rows": {}}
for ws in wb:
    rows = [list(r) for r in ws.iter_rows(values_only=True)]
    out["headers"][ws.title] = rows[0] if rows else []
    out["rows"][ws.title] = rows[1:]
print(json.dumps(out, default=str))
`;
  return JSON.parse(execFileSync("/usr/bin/python3", ["-c", script, file], { encoding: "utf8", maxBuffer: 64 << 20 }));
}

describe("export in the desktop shell", () => {
  it("hands the exact bytes to save_download, shows the path and reveals it; openpyxl and ssconvert read the file", async () => {
    await openExport();
    await exportDialog().getByText("Tüm şubelerin kayıtları").waitFor();
    await exportDialog().getByText("Cihaz şifreleri dosyaya hiçbir zaman eklenmez.").waitFor();
    await startButton().click();
    await exportDialog().getByText("Dosya kaydedildi.").waitFor();
    const name = `tamrel-${new Date().toISOString().slice(0, 10)}.xlsx`;
    await exportDialog().getByText(`/root/İndirilenler/${name}`).waitFor();
    assert.equal(saved.length, 1);
    assert.equal(saved[0].name, name);
    const bytes = saved[0].data;
    assert.ok(bytes.equals(await workbookFromStandIn("nationalIds=0")), "the bytes the stand-in sent, unchanged");
    const request = await waitForStandInCall("GET", "/v1/shops/:shopId/export", { at: 0 });
    assert.equal(request.query, "?nationalIds=0");
    assert.equal(request.branchId, null);
    await screenshots(page, "export-done");

    await exportDialog().getByRole("button", { name: "Klasörde göster" }).click();
    await until(() => shell.callsOf("plugin:opener|reveal_item_in_dir").length === 1, { what: "the reveal" });
    assert.deepEqual(shell.callsOf("plugin:opener|reveal_item_in_dir")[0].args, {
      paths: [`/root/İndirilenler/${name}`],
    });

    const file = join(work, name);
    await writeFile(file, bytes);
    const book = readWorkbook(file);
    assert.deepEqual(book.sheets, ["Kişiler", "Cihazlar", "Alımlar", "Satışlar", "Servisler", "Ödemeler"]);
    assert.deepEqual(book.headers["Ödemeler"], [
      "Tarih",
      "Şube",
      "Tür",
      "Kategori",
      "Kişi",
      "Tutar (₺)",
      "Ödeme şekli",
      "Not",
      "Giren",
      "Durum",
    ]);
    assert.ok(!book.headers["Alımlar"].includes("Satıcı TC kimlik no"));
    const entry = book.rows["Ödemeler"].find((row) => row[7] === "Vodafone hat primi");
    assert.deepEqual(
      [...entry.slice(0, 9), entry[9] ?? null],
      [
        `${istanbulToday()} 00:00:00`, // a date cell, read back as a date
        "Kadıköy",
        "Gelir",
        "Hat/Operatör primi",
        null,
        450,
        "Nakit",
        "Vodafone hat primi",
        "Ali Kaya",
        null,
      ],
    );
    assert.ok(book.rows["Ödemeler"].some((row) => row[9] === "İptal edildi"));
    assert.ok(new Set(book.rows["Ödemeler"].map((row) => row[1])).size >= 3, "every branch's records");

    // A spreadsheet program opens it too.
    const csv = join(work, "odemeler.csv");
    execFileSync(
      "ssconvert",
      ["--export-type=Gnumeric_stf:stf_csv", "--export-file-per-sheet", file, join(work, "sheet-%n.csv")],
      { stdio: "ignore", timeout: scaled(60_000) },
    );
    const payments = await readFile(join(work, "sheet-5.csv"), "utf8").catch(() => readFile(csv, "utf8"));
    assert.match(payments, /Vodafone hat primi/);
    assert.match(payments.split("\n")[0], /^Tarih,Şube,Tür,Kategori/);
  });

  it("with a branch chosen: that branch's records, contacts shop-wide, sellers' national IDs when asked", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo);
    await page
      .locator("label.frame-select")
      .filter({ has: page.locator(".frame-select-label", { hasText: /^Şube$/ }) })
      .locator("select")
      .selectOption({ label: "Kadıköy" });
    await page.goto(site.url + "/analytics");
    await page.getByRole("button", { name: "Excel'e aktar" }).click();
    await exportDialog().getByText("Kadıköy şubesinin kayıtları (kişiler tüm şubeler için)").waitFor();
    await exportDialog().getByText("TC kimlik numaralarını ekle").click();
    await startButton().click();
    await exportDialog().getByText("Dosya kaydedildi.").waitFor();
    const request = await waitForStandInCall("GET", "/v1/shops/:shopId/export", { at: 0 });
    assert.equal(request.query, "?nationalIds=1");
    assert.equal(request.branchId, seedIds.teknoKadikoy);
    const file = join(work, "kadikoy.xlsx");
    await writeFile(file, saved[0].data);
    const book = readWorkbook(file);
    const everywhere = readWorkbook(await writeBook("all.xlsx", await workbookFromStandIn("nationalIds=1")));
    assert.ok(book.rows["Ödemeler"].length > 0 && book.rows["Ödemeler"].every((row) => row[1] === "Kadıköy"));
    assert.equal(book.rows["Kişiler"].length, everywhere.rows["Kişiler"].length);
    const idColumn = book.headers["Alımlar"].indexOf("Satıcı TC kimlik no");
    assert.ok(idColumn > 0);
    assert.ok(book.rows["Alımlar"].some((row) => /^[1-9]\d{10}$/.test(String(row[idColumn]))));
  });

  it("shows progress under throttling, and a cancel in a stall saves nothing, closes nothing it should not and cuts the download", async () => {
    await openExport({ exportDelayMs: 800, exportBytesPerSecond: 300_000, exportMinBytes: 700_000 });
    await startButton().click();
    const bar = exportDialog().getByRole("progressbar", { name: "İndirme durumu" });
    await bar.waitFor();
    assert.equal(await bar.getAttribute("aria-valuenow"), null, "indeterminate before the first byte");
    await exportDialog().getByRole("button", { name: "Hazırlanıyor…" }).waitFor();
    await exportDialog()
      .getByText(/ \(%\d+\)$/)
      .waitFor();
    const first = Number(await bar.getAttribute("aria-valuenow"));
    await screenshots(page, "export-running");
    await until(async () => Number(await bar.getAttribute("aria-valuenow")) > first, { what: "progress" });
    await exportDialog()
      .getByText("Dosya kaydedildi.")
      .waitFor({ timeout: scaled(30_000) });
    assert.equal(saved[0].data.length >= 700_000, true);

    await configureStandIn({
      exportDelayMs: 0,
      exportBytesPerSecond: 0,
      exportStallAfter: 60_000,
      exportMinBytes: 400_000,
    });
    await exportDialog().getByRole("button", { name: "Kapat", exact: true }).last().click();
    await page.getByRole("button", { name: "Excel'e aktar" }).click();
    await startButton().click();
    await exportDialog()
      .getByText(/\(%\d+\)$/)
      .waitFor();
    await exportDialog().getByRole("button", { name: "Vazgeç" }).click();
    await startButton().waitFor();
    assert.equal(await startButton().isEnabled(), true);
    assert.equal(await exportDialog().getByText(failureText).count(), 0);
    await until(async () => (await standInCalls("GET", "/v1/shops/:shopId/export")).at(-1)?.cut === true, {
      what: "the cut download",
    });

    // Escape while stalled: aborts and closes.
    await startButton().click();
    await exportDialog()
      .getByText(/\(%\d+\)$/)
      .waitFor();
    await page.keyboard.press("Escape");
    await exportDialog().waitFor({ state: "hidden" });
    await until(async () => (await standInCalls("GET", "/v1/shops/:shopId/export")).filter((r) => r.cut).length === 2, {
      what: "the second cut",
    });
    assert.equal(saved.length, 1, "no cancelled download was saved");
  });

  it("a 500 and a 401 show the connection line, a refused save the Downloads line; the user stays signed in", async () => {
    await openExport();
    await armFault({ method: "GET", path: "/v1/shops/:shopId/export", respond: { status: 500, code: "internal" } });
    await startButton().click();
    await exportDialog().getByText(failureText).waitFor();

    shell.answer("save_download", () => {
      throw new Error("Permission denied");
    });
    await startButton().click();
    await exportDialog().getByText(saveFailureText).waitFor();
    assert.equal(await exportDialog().getByText(failureText).count(), 0, "not the connection line");
    assert.equal(await exportDialog().getByText("Permission denied").count(), 0);

    await armFault({ method: "GET", path: "/v1/shops/:shopId/export", respond: { status: 401, code: "unauthorized" } });
    await startButton().click();
    await exportDialog().getByText(failureText).waitFor();
    assert.equal(await exportDialog().getByText(saveFailureText).count(), 0);
    await page.waitForTimeout(scaled(300));
    assert.equal(await page.getByRole("button", { name: "Giriş yap" }).count(), 0, "still signed in");
    shell.answer("save_download", ({ name }) => `/root/İndirilenler/${name}`);
    await startButton().click();
    await exportDialog().getByText("Dosya kaydedildi.").waitFor();
  });

  it("an answer that takes longer than the API client's limit still arrives", async () => {
    await openExport({ exportDelayMs: 16_500 });
    await startButton().click();
    await exportDialog()
      .getByText("Dosya kaydedildi.")
      .waitFor({ timeout: scaled(25_000) });
  });
});

describe("export in a plain browser", () => {
  before(async () => ({ page } = await suite.relaunch()));

  it("downloads the file and says so without a path", async () => {
    await openExport();
    const [download] = await Promise.all([page.waitForEvent("download"), startButton().click()]);
    assert.equal(download.suggestedFilename(), `tamrel-${new Date().toISOString().slice(0, 10)}.xlsx`);
    const file = join(work, "download.xlsx");
    await download.saveAs(file);
    assert.ok((await readFile(file)).equals(await workbookFromStandIn("nationalIds=0")));
    await exportDialog().getByText("Dosya kaydedildi.").waitFor();
    assert.equal(await exportDialog().getByRole("button", { name: "Klasörde göster" }).count(), 0);
    assert.equal(saved.length, 0);
  });
});

async function writeBook(name, bytes) {
  const file = join(work, name);
  await writeFile(file, bytes);
  return file;
}
