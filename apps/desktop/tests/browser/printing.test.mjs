// Printing from a repair in Chromium against the stand-in, with a fake shell that
// records the native printer commands: the print settings dialog, the print menu
// with Ctrl/Cmd+P, the HTML label and form through the print dialog (printed to
// PDF and read back), and the same page in a plain browser.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, beforeEach, describe, it } from "node:test";
import { seedAccounts } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { printFixtureIds } from "../../../../tools/dev-api/routes/printFixtures.mjs";
import { artifactsDir, browserSuite, freshSignIn, scaled, signIn, until } from "./support.mjs";

const PRINT_KEY = "tamrel.print";
const ZEBRA = { kind: "system", name: "Zebra" };
const PAUSED = "Yazıcı duraklatılmış. Yazıcı ayarlarından devam ettirin.";

let site;
let shell;
let page;
let scratch;

/** The fake shell's answers for the printer commands, set anew before each test. */
function answerPrinters({ printers = ["Zebra", "Ofis"], status = null, print = null } = {}) {
  shell.answer("list_printers", typeof printers === "function" ? printers : () => printers);
  shell.answer("printer_status", typeof status === "function" ? status : () => status);
  shell.answer("print_raw", typeof print === "function" ? print : () => print);
}

const printRawCalls = () => shell.callsOf("print_raw");

async function openRepair(id = printFixtureIds.ordinary, settings) {
  await page.goto(`${site.url}/repairs/${id}`);
  await page.evaluate(
    ([key, value]) => (value === undefined ? localStorage.removeItem(key) : localStorage.setItem(key, value)),
    [
      PRINT_KEY,
      settings === undefined ? undefined : typeof settings === "string" ? settings : JSON.stringify(settings),
    ],
  );
  await page.reload();
  await page.getByRole("heading", { name: "Yazdır ve paylaş" }).waitFor();
  shell.calls.length = 0;
}

const stored = () => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? "null"), PRINT_KEY);
const printCount = () => page.evaluate(() => globalThis.__printCount ?? 0);
const dialog = () => page.getByRole("dialog", { name: "Yazıcı ayarları (bu bilgisayar)" });
const printerSelect = () => dialog().getByLabel("Yazıcı", { exact: true });
const menuButton = (name) => page.locator(".pr-menu").getByRole("button", { name, exact: true });

async function openSettings() {
  await menuButton("Yazıcı ayarları").click();
  await dialog().waitFor();
}

// Hooks at the top of a file do not wait for each other: the file's own set-up runs in `ready`.
const suite = browserSuite({
  fakeShell: true,
  ready: async () => {
    ({ site, page, shell } = suite);
    // The print dialog is counted, never shown.
    await suite.browser.context.addInitScript(() => {
      globalThis.__printCount = 0;
      window.print = () => {
        globalThis.__printCount += 1;
      };
      // The last Ctrl/Cmd+P event, read once every handler has run.
      window.addEventListener(
        "keydown",
        (event) => {
          if (event.key.toLowerCase() === "p") globalThis.__lastPrintKey = event;
        },
        true,
      );
    });
    scratch = await mkdtemp(join(tmpdir(), "tamrel-print-"));
    await freshSignIn(page, site.url);
  },
});

after(async () => {
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

beforeEach(async () => {
  answerPrinters();
  await page.emulateMedia({ colorScheme: "light", media: "screen" });
});

describe("print settings dialog", () => {
  it("shows the defaults with nothing stored", async () => {
    await openRepair(undefined, undefined);
    await openSettings();
    assert.equal(
      await dialog().getByRole("radio", { name: "Zebra / ZPL (doğrudan)" }).getAttribute("aria-checked"),
      "true",
    );
    await until(async () => (await printerSelect().locator("option").count()) === 4, { what: "the queue list" });
    assert.deepEqual(await printerSelect().locator("option").allTextContents(), [
      "Yazıcı seçin",
      "Zebra",
      "Ofis",
      "Ağ yazıcısı (IP adresi)",
    ]);
    assert.equal(await printerSelect().inputValue(), "");
    assert.equal(await dialog().getByLabel("Genişlik (mm)").inputValue(), "58");
    assert.equal(await dialog().getByLabel("Yükseklik (mm)").inputValue(), "40");
    assert.equal(
      await dialog().getByRole("radio", { name: "Termal (ribbonsuz)" }).getAttribute("aria-checked"),
      "true",
    );
    assert.equal(await dialog().getByRole("radio", { name: "203 dpi" }).getAttribute("aria-checked"), "true");
    assert.ok(await dialog().getByLabel("Koyuluk (0)").isVisible());
    assert.ok(await dialog().getByRole("button", { name: "Test etiketi bas" }).isDisabled());
    assert.ok(await dialog().getByRole("button", { name: "Kalibre et" }).isDisabled());
    assert.equal(shell.callsOf("printer_status").length, 0);
    assert.equal(await stored(), null);
    await dialog().getByRole("button", { name: "Tamam" }).click();
    await dialog().waitFor({ state: "hidden" });
  });

  it("reads partial and broken stored records field by field", async () => {
    await openRepair(undefined, { target: { kind: "network", host: 42 }, setup: { widthMm: 50, dpi: "300" } });
    await openSettings();
    assert.equal(await printerSelect().inputValue(), "");
    assert.equal(await dialog().getByLabel("Genişlik (mm)").inputValue(), "50");
    assert.equal(await dialog().getByLabel("Yükseklik (mm)").inputValue(), "40");
    assert.equal(await dialog().getByRole("radio", { name: "203 dpi" }).getAttribute("aria-checked"), "true");
    await dialog().getByRole("button", { name: "Tamam" }).click();

    await openRepair(undefined, "{not json");
    await openSettings();
    assert.equal(await dialog().getByLabel("Genişlik (mm)").inputValue(), "58");
    assert.equal(
      await dialog().getByRole("radio", { name: "Zebra / ZPL (doğrudan)" }).getAttribute("aria-checked"),
      "true",
    );
    await dialog().getByRole("button", { name: "Tamam" }).click();
  });

  it("saves queue and network choices as the stored JSON", async () => {
    await openRepair(undefined, undefined);
    await openSettings();
    await until(async () => (await printerSelect().locator("option").count()) === 4, { what: "the queue list" });
    await printerSelect().selectOption("Zebra");
    assert.deepEqual((await stored()).target, ZEBRA);
    await printerSelect().selectOption("__network__");
    assert.deepEqual((await stored()).target, { kind: "network", host: "" });
    assert.ok(await dialog().getByRole("button", { name: "Test etiketi bas" }).isDisabled());
    const host = dialog().getByPlaceholder("Örn. 192.168.1.50");
    await host.pressSequentially(" 192.168.1.50");
    assert.deepEqual((await stored()).target, { kind: "network", host: "192.168.1.50" });
    assert.ok(await dialog().getByRole("button", { name: "Test etiketi bas" }).isEnabled());
    await printerSelect().selectOption("Ofis");
    await printerSelect().selectOption("__network__");
    assert.equal(await host.inputValue(), "");
    await printerSelect().selectOption("");
    assert.equal((await stored()).target, null);
    await dialog().getByRole("button", { name: "Tamam" }).click();
  });

  it("takes 100 typed into the width, and 5 becomes 15 on leaving the field", async () => {
    await openRepair(undefined, undefined);
    await openSettings();
    const width = dialog().getByLabel("Genişlik (mm)");
    await width.fill("");
    await width.pressSequentially("100");
    assert.equal(await width.inputValue(), "100");
    assert.equal((await stored()).setup.widthMm, 100);
    await width.press("Tab");
    assert.equal(await width.inputValue(), "100");
    await width.fill("");
    await width.pressSequentially("5");
    assert.equal(await width.inputValue(), "5");
    assert.equal((await stored()).setup.widthMm, 100);
    await width.press("Enter");
    assert.equal(await width.inputValue(), "15");
    assert.equal((await stored()).setup.widthMm, 15);
    await dialog().getByRole("button", { name: "Tamam" }).click();
  });

  it("shows the printer's status and asks again every 4 s", async () => {
    answerPrinters({ status: PAUSED });
    await openRepair(undefined, { target: ZEBRA });
    await openSettings();
    const line = dialog().getByTestId("printer-status");
    await until(async () => (await line.textContent()) === PAUSED, { what: "the problem text" });
    const first = shell.callsOf("printer_status").length;
    assert.deepEqual(shell.callsOf("printer_status")[0].args, { target: ZEBRA });
    answerPrinters({ status: null });
    await until(async () => (await line.textContent()) === "Bağlı", { timeout: 6_000, what: "the next check" });
    const calls = shell.callsOf("printer_status");
    assert.equal(calls.length, first + 1);
    const gap = calls.at(-1).at - calls.at(-2).at;
    assert.ok(gap > 3_500 && gap < 5_000, `checked again after ${gap} ms`);
    await printerSelect().selectOption("Ofis");
    await until(() => shell.callsOf("printer_status").at(-1).args.target.name === "Ofis", {
      what: "a check of the new queue",
    });
    await dialog().getByRole("button", { name: "Tamam" }).click();
  });

  it("sends the test label and the calibration, and shows a native rejection word for word", async () => {
    await openRepair(undefined, { target: ZEBRA, setup: { widthMm: 50, heightMm: 30 } });
    await openSettings();
    await dialog().getByRole("button", { name: "Test etiketi bas" }).click();
    await dialog().getByText("Yazıcıya gönderildi.").waitFor();
    const [test] = printRawCalls();
    assert.deepEqual(test.args.target, ZEBRA);
    assert.match(test.args.data, /^\^XA\n\^CI28\n[\s\S]*\^FDTamrel test 50×30 mm\^FS[\s\S]*\^XZ$/);
    answerPrinters({
      print: () => {
        throw new Error(PAUSED);
      },
    });
    await dialog().getByRole("button", { name: "Kalibre et" }).click();
    await dialog().getByRole("alert").filter({ hasText: PAUSED }).waitFor();
    assert.equal(printRawCalls().at(-1).args.data, "~JC");
    answerPrinters();
    await dialog().getByRole("button", { name: "Kalibre et" }).click();
    await dialog().getByText("Kalibrasyon gönderildi.").waitFor();
    await dialog().getByRole("button", { name: "Tamam" }).click();
  });

  it("says no printers were found only after a successful empty list", async () => {
    answerPrinters({ printers: [] });
    await openRepair(undefined, undefined);
    await openSettings();
    await dialog()
      .getByText(/Bu bilgisayarda kayıtlı yazıcı bulunamadı/)
      .waitFor();
    await dialog().getByRole("button", { name: "Tamam" }).click();
    answerPrinters({
      printers: () => {
        throw new Error("lpstat: No such file or directory");
      },
    });
    await openRepair(undefined, undefined);
    await openSettings();
    await until(() => shell.callsOf("list_printers").length > 0, { what: "the queue list" });
    await page.waitForTimeout(scaled(300));
    assert.equal(
      await dialog()
        .getByText(/kayıtlı yazıcı bulunamadı/)
        .count(),
      0,
    );
    assert.equal(await printerSelect().locator("option").count(), 2);
    await dialog().getByRole("button", { name: "Tamam" }).click();
  });
});

describe("print menu", () => {
  it("prints the label with Ctrl+P: one print_raw, the webview's print suppressed, also when held down", async () => {
    await openRepair(undefined, { target: ZEBRA });
    await page.locator("body").click({ position: { x: 5, y: 5 } });
    await page.keyboard.down("Control");
    await page.keyboard.down("p");
    await page.keyboard.down("p");
    await page.keyboard.down("p");
    await page.keyboard.up("p");
    await page.keyboard.up("Control");
    await page.locator(".pr-menu").getByText("Yazıcıya gönderildi.").waitFor();
    await page.waitForTimeout(scaled(300));
    assert.equal(printRawCalls().length, 1);
    assert.equal(await page.evaluate(() => globalThis.__lastPrintKey?.defaultPrevented), true);
    assert.equal(await printCount(), 0);
    const zpl = printRawCalls()[0].args.data;
    assert.ok(zpl.includes("^FD#9001^FS") && zpl.includes("^FDAyşe Yılmaz^FS") && zpl.includes("^FD6 Oca^FS"), zpl);

    await page.keyboard.press("Meta+P");
    await until(() => printRawCalls().length === 2, { what: "a second label" });
  });

  it("shows the printing text while a label is on its way and starts no second send", async () => {
    let release;
    answerPrinters({ print: () => new Promise((done) => (release = done)) });
    await openRepair(undefined, { target: ZEBRA });
    await menuButton("Etiket bas").click();
    const busy = menuButton("Gönderiliyor…");
    await busy.waitFor();
    assert.ok(await busy.isDisabled());
    await page.keyboard.press("Control+p");
    await page.waitForTimeout(scaled(200));
    assert.equal(printRawCalls().length, 1);
    release(null);
    await page.locator(".pr-menu").getByText("Yazıcıya gönderildi.").waitFor();
  });

  it("shows a native rejection in the menu's line", async () => {
    answerPrinters({
      print: () => {
        throw new Error("Yazıcı bağlı değil ya da kapalı. Kablosunu ve gücünü kontrol edin.");
      },
    });
    await openRepair(undefined, { target: ZEBRA });
    await menuButton("Etiket bas").click();
    const line = page.locator(".pr-menu").getByRole("alert");
    await line.filter({ hasText: "Yazıcı bağlı değil ya da kapalı. Kablosunu ve gücünü kontrol edin." }).waitFor();
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.locator(".pr-menu").screenshot({ path: join(artifactsDir, `print-menu-error-${scheme}.png`) });
    }
  });

  it("asks for a printer in ZPL mode without a target, and opens the settings", async () => {
    await openRepair(undefined, undefined);
    await menuButton("Etiket bas").click();
    await page.locator(".pr-menu").getByText("Önce yazıcı ayarlarından bir etiket yazıcısı seçin.").waitFor();
    await dialog().waitFor();
    assert.equal(printRawCalls().length, 0);
    await printerSelect().selectOption("Zebra");
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.waitForTimeout(scaled(100));
      await page.screenshot({ path: join(artifactsDir, `print-settings-queue-${scheme}.png`) });
    }
    await dialog().getByRole("button", { name: "Tamam" }).click();
  });

  it("prints the HTML label through the print dialog in dialog mode, with no native call", async () => {
    await openRepair(undefined, { labelMode: "dialog" });
    const before = await page.screenshot();
    await page.keyboard.press("Control+p");
    await until(async () => (await printCount()) === 1, { what: "the print dialog by the shortcut" });
    assert.ok(before.equals(await page.screenshot()), "the screen changed");
    await menuButton("Etiket bas").click();
    await until(async () => (await printCount()) === 2, { what: "the print dialog" });
    assert.equal(printRawCalls().length, 0);
    assert.equal(await page.locator("#print-root").count(), 1);
    assert.equal(await page.locator("#print-style").count(), 1);
  });
});

describe("printed to PDF", () => {
  async function pdfOf(name) {
    await page.emulateMedia({ media: "print" });
    const file = join(scratch, `${name}.pdf`);
    await writeFile(file, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
    await page.emulateMedia({ media: "screen" });
    return file;
  }

  function pdfFacts(file) {
    const info = execFileSync("pdfinfo", [file]).toString();
    const pages = Number(/Pages:\s+(\d+)/.exec(info)[1]);
    const [, w, h] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
    const mm = (pts) => Math.round((Number(pts) * 25.4) / 72);
    return { pages, widthMm: mm(w), heightMm: mm(h) };
  }

  function firstPagePng(file, name, dpi = 300) {
    const base = join(scratch, name);
    execFileSync("pdftoppm", ["-png", "-r", String(dpi), "-f", "1", "-l", "1", "-singlefile", file, base]);
    return `${base}.png`;
  }

  function qrOf(png) {
    try {
      return execFileSync("zbarimg", ["--raw", "-q", "-Sdisable", "-Sqrcode.enable", png], {
        stdio: ["ignore", "pipe", "ignore"],
      })
        .toString()
        .trim();
    } catch {
      return "";
    }
  }

  it("prints the dialog-mode label on one 50 × 30 mm page whose QR reads back", async () => {
    await openRepair(undefined, { labelMode: "dialog" });
    await menuButton("Etiket bas").click();
    const file = await pdfOf("label");
    assert.deepEqual(pdfFacts(file), { pages: 1, widthMm: 50, heightMm: 30 });
    const png = firstPagePng(file, "label", 600);
    assert.equal(qrOf(png), `TAMREL:R:${printFixtureIds.ordinary}`);
    const text = execFileSync("pdftotext", ["-layout", file, "-"]).toString();
    assert.match(text, /#9001/);
    assert.match(text, /Ayşe Yılmaz/);
    await writeFile(join(artifactsDir, "print-label-pdf.png"), await readFile(firstPagePng(file, "label-shot", 300)));
  });

  it("prints the service form on A4 with the pickup days and the tracking link's QR, in both modes", async () => {
    for (const labelMode of ["zpl", "dialog"]) {
      await openRepair(undefined, { labelMode });
      await menuButton("Servis formu").click();
      assert.equal(await printCount(), 1);
      assert.equal(printRawCalls().length, 0);
    }
    const file = await pdfOf("form");
    const facts = pdfFacts(file);
    assert.equal(facts.widthMm, 210);
    assert.equal(facts.heightMm, 297);
    const text = execFileSync("pdftotext", ["-layout", file, "-"]).toString();
    assert.match(text, /Fiş #9001/);
    assert.match(text, /Tekno GSM/);
    assert.match(text, /Merkez/);
    assert.match(text, /bildirimden itibaren 30 gün içinde/);
    assert.match(text, /IMEI 356938035643809 · SN F2LXK1ABCD/);
    const link = (await page.locator("#print-root .qr-row .muted").textContent()).trim();
    assert.match(link, /k7Q2mX9pLw$/);
    const png = firstPagePng(file, "form", 200);
    assert.equal(qrOf(png), link);
    await writeFile(join(artifactsDir, "print-form-page1.png"), await readFile(png));
  });

  it("loses no text of the long ticket on the form, and prints markup as characters", async () => {
    await openRepair(printFixtureIds.long, undefined);
    await menuButton("Servis formu").click();
    const text = execFileSync("pdftotext", [await pdfOf("long-form"), "-"])
      .toString()
      .replace(/\s+/g, " ");
    assert.ok(text.includes("Abdurrahman Şükrü Gümüşsuyulu Karamehmetoğulları Büyükçekmeceli Yıldırımbeyazıtlı"), text);
    assert.ok(text.includes("spare hinge cover set"), text);
    assert.ok(text.includes("^Ekran_kırık~"), text);

    await openRepair(printFixtureIds.bare, { labelMode: "dialog" });
    await menuButton("Etiket bas").click();
    assert.equal(await page.locator("#print-root b").first().textContent(), "<b>x</b>");
    const label = pdfFacts(await pdfOf("bare-label"));
    assert.deepEqual(label, { pages: 1, widthMm: 50, heightMm: 30 });
  });
});

describe("in a plain browser", () => {
  it("offers the HTML documents and says direct printing needs the desktop program", async () => {
    const plain = await suite.browser.context.newPage();
    await plain.addInitScript(() => {
      delete globalThis.isShell;
      delete globalThis.__SHELL_BRIDGE__;
    });
    try {
      // Outside the shell the session lives in the page, so this page signs in on its own.
      await plain.goto(site.url);
      await signIn(plain, seedAccounts.demo);
      await plain.evaluate(
        (key) => localStorage.setItem(key, JSON.stringify({ target: { kind: "system", name: "Zebra" } })),
        PRINT_KEY,
      );
      await plain.goto(`${site.url}/repairs/${printFixtureIds.ordinary}`);
      await plain.getByRole("heading", { name: "Yazdır ve paylaş" }).waitFor();
      const calls = shell.calls.length;
      await plain.locator(".pr-menu").getByRole("button", { name: "Etiket bas", exact: true }).click();
      await plain
        .locator(".pr-menu")
        .getByRole("alert")
        .filter({ hasText: "Doğrudan yazdırma yalnızca masaüstü uygulamasında çalışır." })
        .waitFor();
      await plain.locator(".pr-menu").getByRole("button", { name: "Yazıcı ayarları" }).click();
      const box = plain.getByRole("dialog", { name: "Yazıcı ayarları (bu bilgisayar)" });
      await box.getByText("Doğrudan yazdırma yalnızca masaüstü uygulamasında çalışır.").waitFor();
      assert.equal(await box.getByLabel("Yazıcı", { exact: true }).count(), 0);
      await box.getByRole("button", { name: "Tamam" }).click();
      await plain.locator(".pr-menu").getByRole("button", { name: "Servis formu" }).click();
      assert.equal(await plain.evaluate(() => globalThis.__printCount), 1);
      assert.equal(shell.calls.length, calls);
    } finally {
      await plain.close();
    }
  });
});
