// This computer as its branch's print station, in Chromium with a fake shell and
// the stand-in's real WebSocket: which branch it serves, taking and moving the
// counter, phone jobs claimed, printed once and finished, failures reported to the
// API and the user, reconnects and retried claims, and serving switched off.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { printFixtureIds } from "../../../../tools/dev-api/routes/printFixtures.mjs";
import {
  armFault,
  browserSuite,
  callApi,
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

const suite = browserSuite({ fakeShell: true });
const DEVICE_ID = "6a7b8c9d-0e1f-4a2b-8c3d-4e5f6a7b8c9d";
const ZEBRA = { kind: "system", name: "Zebra" };
const shop = seedIds.teknoShop;
const panel = () => suite.page.getByTestId("print-counter-panel");
const settingsDialog = () => suite.page.getByRole("dialog", { name: "Yazıcı ayarları (bu bilgisayar)" });

const station = async () => (await fetch(`${standInUrl}/__test/print-station`)).json();
const hook = (path, body) =>
  fetch(`${standInUrl}/__test/print-station/${path}`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(body),
  });
const opens = async () => (await station()).log.filter((e) => e.type === "open" && e.deviceId === DEVICE_ID);
const printRaws = () => suite.shell.callsOf("print_raw");

/** Signs in on a fresh seed with this computer's print settings and id, on the shop chosen. */
async function serving(print, { activeShop = shop, path = "/", statusDelayMs = 0 } = {}) {
  const { page, shell, site } = suite;
  shell.answer("list_printers", () => ["Zebra", "Ofis"]);
  shell.answer("printer_status", () => new Promise((answer) => setTimeout(() => answer(null), statusDelayMs)));
  shell.answer("print_raw", () => null);
  await freshSignIn(page, site.url, seedAccounts.demo);
  await page.evaluate(
    ([settings, deviceId, shopId]) => {
      localStorage.setItem("tamrel.print", JSON.stringify(settings));
      localStorage.setItem("tamrel.deviceId", deviceId);
      localStorage.setItem("tamrel.activeShop", shopId);
    },
    [{ labelMode: "zpl", target: ZEBRA, serveQueue: true, ...print }, DEVICE_ID, activeShop],
  );
  await page.goto(site.url + path);
  await panel().waitFor();
  shell.calls.length = 0;
  return tokenOf(seedAccounts.demo);
}

const takeBodies = async () => (await standInCalls("POST", `/v1/shops/*/print-counters/take`)).map((r) => r.body);
const finishes = async () => (await station()).jobs.map((j) => j.finish);
const phoneJob = async (token, repairId = printFixtureIds.ordinary) =>
  callApi(token, "POST", `/v1/shops/${shop}/print-jobs`, { repairId });

/** Waits until the API has this computer as a branch's connected holder. */
const holding = () =>
  until(async () => (await station()).counters.some((c) => c.deviceId === DEVICE_ID && c.online), {
    what: "holder online",
  });

/** Waits until the panel shows this computer serving with the printer ready, and the API has it as the branch's holder. */
async function ready(printer = "Zebra") {
  await panel()
    .getByRole("button", { name: new RegExp(`Telefondan yazdırma açık.*${printer}`) })
    .waitFor();
  await holding();
}

describe("which branch this computer serves", () => {
  it("two open branches and no choice: nothing connects and the panel asks for the branch", async () => {
    await serving({});
    await panel().getByText("Bu bilgisayarın şubesini seçin.").waitFor();
    await suite.page.waitForTimeout(scaled(1_500));
    assert.deepEqual(
      (await station()).log.filter((e) => e.type === "attempt"),
      [],
    );
    await screenshots(suite.page, "print-station-panel-no-branch");
  });

  it("the one open branch is served without a choice: the free counter is taken", async () => {
    // A slow first printer check: nothing about the printer is told before it answers.
    await serving({}, { activeShop: seedIds.maviShop, statusDelayMs: 1_500 });
    await ready();
    const [open] = await opens();
    assert.equal(open.protocol, "tamrel.v1");
    assert.equal(open.branchId, seedIds.maviMerkez);
    assert.deepEqual(await takeBodies(), [
      { branchId: seedIds.maviMerkez, device: { id: DEVICE_ID, name: "Test-PC", os: "mac", printer: "Zebra" } },
    ]);
    assert.ok(!open.query.includes("problem") && !open.query.includes("printer"), open.query);
    await until(async () => (await station()).statuses[DEVICE_ID]?.printer === "Zebra", { what: "status frame" });
    const frames = (await station()).log.filter((e) => e.type === "frame-in" && e.text.startsWith("{"));
    assert.deepEqual(
      frames.map((f) => JSON.parse(f.text)),
      [{ type: "status", printer: "Zebra", problem: null }],
    );
    assert.equal(await panel().getByText("Merkez").count(), 0, "one branch: no branch name");
    await screenshots(suite.page, "print-station-panel-ready");
  });

  it("a branch held by another computer is shown with its computer and moved here with Buraya al", async () => {
    await serving({ queueBranchId: seedIds.teknoKadikoy });
    const elsewhere = panel().getByText("Telefondan yazdırma Kasa-PC bilgisayarında");
    await elsewhere.waitFor();
    assert.equal(
      await panel().locator("[title]").first().getAttribute("title"),
      "Kasa-PC · Windows · Etiket_Kasa · Ali Kaya · şu an kapalı",
    );
    assert.deepEqual(await takeBodies(), [], "the server never takes a counter held elsewhere");
    await screenshots(suite.page, "print-station-panel-elsewhere");
    // The settings name the holder of the branch chosen here.
    await panel().getByText("Telefondan yazdırma Kasa-PC bilgisayarında").click();
    assert.equal(await settingsDialog().count(), 0, "this face opens no dialog");
    await panel().getByRole("button", { name: "Buraya al" }).click();
    await ready();
    assert.equal(await panel().getByText("Telefondan yazdırma açık · Kadıköy").count(), 1);
    assert.deepEqual(
      (await takeBodies()).map((b) => [b.branchId, b.device.id]),
      [[seedIds.teknoKadikoy, DEVICE_ID]],
    );
  });
});

describe("phone jobs", () => {
  it("a phone's job is claimed, its repair fetched, printed once and finished, and Kaydı aç opens it", async () => {
    const token = await serving({ queueBranchId: seedIds.teknoMerkez });
    await ready();
    const created = await phoneJob(token);
    assert.equal(created.status, 201);
    const toast = suite.page.locator(".ui-toast", { hasText: "#9001 etiketi basıldı" });
    await toast.waitFor();
    await toast.getByText("Telefondan gönderildi.").waitFor();
    assert.equal(printRaws().length, 1);
    const [{ args }] = printRaws();
    assert.deepEqual(args.target, ZEBRA);
    assert.match(args.data, /^\^XA/);
    assert.ok(args.data.includes("#9001") && args.data.includes("Tekno GSM"), args.data);
    assert.deepEqual(await finishes(), [{ ok: true }]);
    const repairReads = await standInCalls("GET", `/v1/shops/${shop}/repairs/${printFixtureIds.ordinary}`);
    assert.equal(repairReads.length, 1, "the repair is fetched fresh for the job");
    await toast.getByRole("button", { name: "Kaydı aç" }).click();
    await suite.page.waitForURL(`**/repairs/${printFixtureIds.ordinary}`);
  });

  it("no target: no_printer is reported, and a job that comes anyway is finished as failed", async () => {
    await serving({ queueBranchId: seedIds.teknoMerkez, target: null });
    await panel().getByText("Yazıcı seçilmedi; etiket basılamaz.").waitFor();
    await until(async () => (await station()).statuses[DEVICE_ID]?.problem === "no_printer", {
      what: "no_printer status",
    });
    await hook("jobs", { shopId: shop, branchId: seedIds.teknoMerkez, repairId: printFixtureIds.ordinary });
    const text = "Önce yazıcı ayarlarından bir etiket yazıcısı seçin.";
    await suite.page.locator(".ui-toast", { hasText: "#9001 etiketi basılamadı" }).getByText(text).waitFor();
    assert.deepEqual(await finishes(), [{ ok: false, error: text }]);
    assert.equal(printRaws().length, 0);
    await screenshots(suite.page, "print-station-panel-problem");
  });

  it("dialog mode: not_zpl is reported and shown, and a job that comes anyway still prints as ZPL", async () => {
    const token = await serving({ queueBranchId: seedIds.teknoMerkez, labelMode: "dialog" });
    await panel().getByText('Yazıcı "Zebra / ZPL" modunda değil.').waitFor();
    await until(async () => (await station()).statuses[DEVICE_ID]?.problem === "not_zpl", { what: "not_zpl status" });
    await holding();
    const refused = await phoneJob(token);
    assert.deepEqual([refused.status, refused.body.error.code], [409, "print_counter_not_ready"]);
    await hook("jobs", { shopId: shop, branchId: seedIds.teknoMerkez, repairId: printFixtureIds.ordinary });
    await suite.page.locator(".ui-toast", { hasText: "#9001 etiketi basıldı" }).waitFor();
    assert.equal(printRaws().length, 1);
    assert.match(printRaws()[0].args.data, /^\^XA/);
  });

  it("a repair that is gone: finished with not_found and a plain failure notice", async () => {
    await serving({ queueBranchId: seedIds.teknoMerkez });
    await ready();
    await hook("jobs", {
      shopId: shop,
      branchId: seedIds.teknoMerkez,
      repairId: "00000000-0000-4000-8000-00000000dead",
    });
    await suite.page.locator(".ui-toast", { hasText: "Telefondan gelen etiket basılamadı" }).waitFor();
    assert.deepEqual(await finishes(), [{ ok: false, error: "not_found" }]);
    assert.equal(printRaws().length, 0);
  });

  it("an offline printer is shown and reported, and phones are refused until it is back", async () => {
    let problem = "Yazıcı kapalı ya da bağlı değil.";
    const token = await serving({ queueBranchId: seedIds.teknoMerkez });
    suite.shell.answer("printer_status", () => problem);
    await panel()
      .getByText("Zebra: bağlı değil ya da kapalı.")
      .waitFor({ timeout: scaled(8_000) });
    await until(async () => (await station()).statuses[DEVICE_ID]?.problem === "printer_offline", {
      what: "printer_offline status",
    });
    await holding();
    assert.equal((await phoneJob(token)).body.error.code, "print_counter_not_ready");
    problem = null;
    await ready();
    await until(async () => (await station()).statuses[DEVICE_ID]?.problem === null, { what: "ready status" });
    assert.equal((await phoneJob(token)).status, 201);
    await suite.page.locator(".ui-toast", { hasText: "#9001 etiketi basıldı" }).waitFor();
  });

  it("a claim answering 500 is tried again on the next status tick and the job prints once", async () => {
    const token = await serving({ queueBranchId: seedIds.teknoMerkez });
    await ready();
    await until(async () => (await standInCalls("POST", "/v1/shops/*/print-jobs/claim")).length >= 1, {
      what: "first claim",
    });
    await armFault({
      method: "POST",
      path: "/v1/shops/*/print-jobs/claim",
      respond: { status: 500, code: "internal" },
    });
    assert.equal((await phoneJob(token)).status, 201);
    await suite.page.locator(".ui-toast", { hasText: "#9001 etiketi basıldı" }).waitFor({ timeout: scaled(8_000) });
    assert.equal(printRaws().length, 1);
    assert.deepEqual(await finishes(), [{ ok: true }]);
    assert.equal((await station()).jobs[0].claims, 1);
  });

  it("a claim whose answer was lost: the job is offered again after its lease and printed once", async () => {
    const token = await serving({ queueBranchId: seedIds.teknoMerkez });
    await configureStandIn({ printJobLeaseMs: 1_500 });
    await ready();
    await until(async () => (await standInCalls("POST", "/v1/shops/*/print-jobs/claim")).length >= 1, {
      what: "first claim",
    });
    await armFault({ method: "POST", path: "/v1/shops/*/print-jobs/claim", after: "500" });
    assert.equal((await phoneJob(token)).status, 201);
    await suite.page.locator(".ui-toast", { hasText: "#9001 etiketi basıldı" }).waitFor({ timeout: scaled(10_000) });
    assert.equal(printRaws().length, 1);
    const [job] = (await station()).jobs;
    assert.deepEqual([job.claims, job.finish], [2, { ok: true }]);
  });

  it("a printed label whose finish fails is shown printed, never failed, and its finish is tried again", async () => {
    const finishPath = "/v1/shops/*/print-jobs/*/finish";
    const cases = [
      { name: "finish refused with 503", fault: { respond: { status: 503, code: "unavailable" } } },
      { name: "finish booked, its answer a 500", fault: { after: "500" } },
    ];
    for (const { name, fault } of cases) {
      const token = await serving({ queueBranchId: seedIds.teknoMerkez });
      await ready();
      await armFault({ method: "POST", path: finishPath, ...fault });
      assert.equal((await phoneJob(token)).status, 201);
      await suite.page.locator(".ui-toast", { hasText: "#9001 etiketi basıldı" }).waitFor();
      const sent = await until(
        async () => {
          const calls = await standInCalls("POST", finishPath);
          return calls.length >= 2 && calls;
        },
        { what: `the finish tried again (${name})` },
      );
      assert.deepEqual(
        sent.map((call) => call.body),
        sent.map(() => ({ ok: true })),
        name,
      );
      assert.deepEqual(await finishes(), [{ ok: true }], name);
      assert.equal(printRaws().length, 1, name);
      assert.equal(await suite.page.locator(".ui-toast", { hasText: "basılamadı" }).count(), 0, name);
    }
  });

  it("a dropped socket reconnects after about a second and the next job prints", async () => {
    const token = await serving({ queueBranchId: seedIds.teknoMerkez });
    await ready();
    await hook("drop", { deviceId: DEVICE_ID });
    await until(async () => (await opens()).length === 2, { what: "reconnect" });
    const log = (await station()).log;
    const closedAt = log.find((e) => e.type === "close" && e.deviceId === DEVICE_ID).at;
    const reopenedAt = (await opens())[1].at;
    assert.ok(
      reopenedAt - closedAt >= 800 && reopenedAt - closedAt < 3_000,
      `reconnected after ${reopenedAt - closedAt} ms`,
    );
    await ready();
    assert.equal((await phoneJob(token)).status, 201);
    await suite.page.locator(".ui-toast", { hasText: "#9001 etiketi basıldı" }).waitFor();
    assert.equal(printRaws().length, 1);
  });
});

describe("print settings section", () => {
  const section = () => settingsDialog().getByTestId("print-counter-settings");

  it("names the computer that holds the branch chosen here, and asks for ZPL", async () => {
    await serving({ queueBranchId: seedIds.teknoKadikoy, labelMode: "dialog" });
    await panel().getByRole("button").click();
    await section().scrollIntoViewIfNeeded();
    await section()
      .getByText(
        "Bu şubede telefondan yazdırma şu bilgisayarda açık: Kasa-PC · Windows · Etiket_Kasa · Ali Kaya · şu an kapalı",
      )
      .waitFor();
    await section().getByText('Telefondan yazdırma için etiket yazıcısını "Zebra / ZPL" olarak ayarlayın.').waitFor();
    await screenshots(suite.page, "print-station-settings-held");
  });

  const branchSelect = () => section().getByLabel("Bu bilgisayar hangi şubede?");
  const stored = () => suite.page.evaluate(() => JSON.parse(localStorage.getItem("tamrel.print")));
  const releases = async () => (await standInCalls("POST", "/v1/shops/*/print-counters/release")).map((r) => r.body);

  it("changing the branch releases the old one first and asks before moving a branch held elsewhere", async () => {
    await serving({ queueBranchId: seedIds.teknoMerkez });
    await ready();
    await panel().getByRole("button").click();
    await section().waitFor();

    await branchSelect().selectOption({ label: "Bornova" });
    await until(async () => (await takeBodies()).some((b) => b.branchId === seedIds.teknoBornova), {
      what: "Bornova taken",
    });
    assert.deepEqual(await releases(), [{ branchId: seedIds.teknoMerkez, deviceId: DEVICE_ID }]);
    const release = await waitForStandInCall("POST", "/v1/shops/*/print-counters/release", { at: 0 });
    const bornovaTake = (await standInCalls("POST", "/v1/shops/*/print-counters/take")).find(
      (r) => r.body.branchId === seedIds.teknoBornova,
    );
    assert.ok(release.at <= bornovaTake.at, "released before the new branch is taken");
    const heldBranches = async () =>
      (await station()).counters.filter((c) => c.deviceId === DEVICE_ID).map((c) => c.branchId);
    assert.deepEqual(await heldBranches(), [seedIds.teknoBornova], "the branch given up stays free");

    await section().scrollIntoViewIfNeeded();
    await branchSelect().selectOption({ label: "Kadıköy" });
    const question = suite.page.getByRole("dialog", { name: "Bu bilgisayara taşınsın mı?" });
    await question.waitFor();
    await question
      .getByText(
        "Bu şubede telefondan yazdırma şu an başka bir bilgisayarda açık: Kasa-PC · Windows · Etiket_Kasa · Ali Kaya · şu an kapalı. Taşırsanız telefondan gönderilen etiketler bundan sonra bu bilgisayardan çıkar.",
      )
      .waitFor();
    assert.deepEqual((await releases()).at(-1), { branchId: seedIds.teknoBornova, deviceId: DEVICE_ID });
    await screenshots(suite.page, "print-station-move-question");
    await question.getByRole("button", { name: "Vazgeç" }).click();
    await question.waitFor({ state: "hidden" });
    assert.equal((await stored()).queueBranchId, seedIds.teknoBornova, "cancel leaves the settings as they were");
    assert.equal(await branchSelect().inputValue(), seedIds.teknoBornova);
    await until(async () => (await heldBranches()).includes(seedIds.teknoBornova), { what: "Bornova served again" });

    await branchSelect().selectOption({ label: "Kadıköy" });
    await question.getByRole("button", { name: "Bu bilgisayara taşı" }).click();
    await question.waitFor({ state: "hidden" });
    assert.equal((await stored()).queueBranchId, seedIds.teknoKadikoy);
    assert.deepEqual((await takeBodies()).at(-1), {
      branchId: seedIds.teknoKadikoy,
      device: { id: DEVICE_ID, name: "Test-PC", os: "mac", printer: "Zebra" },
    });
    await until(async () => (await opens()).some((o) => o.branchId === seedIds.teknoKadikoy), {
      what: "Kadıköy connection",
    });
    await section().scrollIntoViewIfNeeded();
    await screenshots(suite.page, "print-station-settings");
  });

  it("serving switched off releases the counter, closes the socket with 1000 and hides the panel", async () => {
    await serving({ queueBranchId: seedIds.teknoMerkez });
    await ready();
    await panel().getByRole("button").click();
    await section()
      .getByRole("checkbox", { name: /Telefondan gönderilen etiketleri bu bilgisayar bassın/ })
      .click();
    await until(async () => (await station()).log.some((e) => e.type === "close" && e.deviceId === DEVICE_ID), {
      what: "close",
    });
    const close = (await station()).log.find((e) => e.type === "close" && e.deviceId === DEVICE_ID);
    assert.equal(close.code, 1000);
    assert.deepEqual(await releases(), [{ branchId: seedIds.teknoMerkez, deviceId: DEVICE_ID }]);
    assert.equal((await stored()).serveQueue, false);
    assert.equal(await panel().count(), 0);
    assert.deepEqual(
      (await station()).counters.filter((c) => c.deviceId === DEVICE_ID),
      [],
      "the counter stays free",
    );
    await suite.page.waitForTimeout(scaled(1_500));
    assert.equal((await opens()).length, 1, "no reconnect after a close the page asked for");
  });
});
