// The settings screen in Chromium against the stand-in: sections by role, the shop's
// modules and repair defaults, branches, the team and its join codes, the profile,
// the password, the account's deletion and this computer. Each test checks what the
// user sees and what the stand-in received.
import assert from "node:assert/strict";
import { join } from "node:path";
import { beforeEach, describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import {
  armFault,
  artifactsDir,
  browserSuite,
  clearStandInRequests,
  installFakeShell,
  launchBrowser,
  resetStandIn,
  scaled,
  screenshots,
  signIn,
  standInCalls,
  standInRequests,
  standInUrl,
  until,
  waitForStandInCall,
} from "./support.mjs";

let site;
let page;
browserSuite({ permissions: ["clipboard-read", "clipboard-write"], ready: (suite) => ({ site, page } = suite) });

beforeEach(async () => {
  await resetStandIn();
  await page.emulateMedia({ colorScheme: "light" });
  await page.goto(site.url);
  await page.evaluate(() => localStorage.clear());
});

/** Signs in afresh and opens a settings route. */
async function openSettings(account, section = "") {
  await page.goto(site.url);
  await signIn(page, account);
  await page.goto(`${site.url}/settings${section ? `/${section}` : ""}`);
  await page.getByRole("heading", { name: "Ayarlar", level: 1 }).waitFor();
  await clearStandInRequests();
}

const shoot = (name) => screenshots(page, `settings-${name}`, { fullPage: true });

const settingsNav = () => page.getByRole("navigation", { name: "Ayarlar" });
const sidebar = () => page.locator("aside.frame-sidebar");
const card = (title) =>
  page.locator("section.ui-card").filter({ has: page.getByRole("heading", { name: title, exact: true }) });
const branchCard = (name) =>
  page
    .locator("section.ui-card")
    .filter({ has: page.locator(".settings-branch-name", { hasText: new RegExp(`^${name}$`) }) });
const button = (scope, name) => scope.getByRole("button", { name, exact: true });
const bodiesOf = async (method, path) => (await standInCalls(method, path)).map((r) => r.body);
const authCalls = async () =>
  (await standInRequests()).filter((r) => r.family === "auth").map((r) => `${r.method} ${r.path}`);

describe("sections", () => {
  it("offers each role its sections and falls back to the first offered", async () => {
    await openSettings(seedAccounts.demo, "nonsense");
    assert.deepEqual(await settingsNav().getByRole("button").allTextContents(), [
      "Dükkân",
      "Şubeler",
      "Ekip",
      "Profilim",
      "Bu bilgisayar",
    ]);
    assert.equal(await button(settingsNav(), "Dükkân").getAttribute("aria-current"), "page");
    await card("Kullandığınız bölümler").waitFor();
    await shoot("shop");
    for (const [name, section, heading] of [
      ["Şubeler", "branches", "Şube ekle"],
      ["Ekip", "team", "Çalışan davet et"],
      ["Profilim", "profile", "Şifre değiştir"],
      ["Bu bilgisayar", "computer", "Yazıcı ayarları"],
    ]) {
      await button(settingsNav(), name).click();
      await card(heading).waitFor();
      assert.equal(new URL(page.url()).pathname, `/settings/${section}`);
      assert.equal(await button(settingsNav(), name).getAttribute("aria-current"), "page");
      await shoot(section);
    }

    await page.evaluate(() => localStorage.clear());
    await openSettings(seedAccounts.manager, "shop");
    assert.deepEqual(await settingsNav().getByRole("button").allTextContents(), ["Ekip", "Profilim", "Bu bilgisayar"]);
    assert.equal(await button(settingsNav(), "Ekip").getAttribute("aria-current"), "page");
    await card("Çalışan davet et").waitFor();

    await page.evaluate(() => localStorage.clear());
    await openSettings(seedAccounts.staff, "team");
    assert.deepEqual(await settingsNav().getByRole("button").allTextContents(), ["Profilim", "Bu bilgisayar"]);
    await card("Profilim").waitFor();
  });
});

describe("shop", () => {
  it("switches modules as a set, and the sidebar follows with no new read of the shop", async () => {
    await openSettings(seedAccounts.demo, "shop");
    const modules = card("Kullandığınız bölümler");
    const save = button(modules, "Kaydet");
    assert.equal(await save.isDisabled(), true);
    for (const name of ["Teknik servis", "Cihaz alım-satımı", "Aksesuar satışı"]) await modules.getByText(name).click();
    await modules.getByText("En az bir bölüm seçin.").waitFor();
    assert.equal(await save.isDisabled(), true);
    // The same set again, switched on in another order.
    for (const name of ["Aksesuar satışı", "Teknik servis", "Cihaz alım-satımı"]) await modules.getByText(name).click();
    assert.equal(await save.isDisabled(), true);

    for (const name of ["Cihaz alım-satımı", "Aksesuar satışı"]) await modules.getByText(name).click();
    await save.click();
    await modules.getByText("Bölümler güncellendi.").waitFor();
    assert.deepEqual(await bodiesOf("PATCH", "/v1/shops/:id"), [{ modules: ["repairs"] }]);
    await until(async () => (await sidebar().getByRole("link", { name: "Stok" }).count()) === 0, { what: "Stok gone" });
    assert.equal(await sidebar().getByRole("link", { name: "Alış-satış kayıtları" }).count(), 0);
    assert.equal(await sidebar().getByRole("link", { name: "Servis" }).count(), 1);
    assert.equal((await standInCalls("GET", "/v1/shops/:id")).length, 0, "the shop was read again");
    // The saved mark stays while the input is untouched, and goes with the next change.
    assert.equal(await modules.getByText("Bölümler güncellendi.").count(), 1);

    await modules.getByText("Aksesuar satışı").click();
    assert.equal(await modules.getByText("Bölümler güncellendi.").count(), 0);
    await modules.getByText("Cihaz alım-satımı").click();
    await save.click();
    await modules.getByText("Bölümler güncellendi.").waitFor();
    assert.deepEqual((await bodiesOf("PATCH", "/v1/shops/:id")).at(-1), {
      modules: ["repairs", "products", "devices"],
    });
    await sidebar().getByRole("link", { name: "Stok" }).waitFor();
  });

  it("saves the repair warranty and the pickup days one field at a time", async () => {
    await openSettings(seedAccounts.demo, "shop");
    const warranty = card("Varsayılan tamir garantisi");
    const days = warranty.getByLabel("Gün");
    assert.equal(await days.inputValue(), "90");
    assert.equal(await warranty.getByRole("radio", { name: "90 gün" }).getAttribute("aria-checked"), "true");
    await warranty.getByRole("radio", { name: "90 gün" }).click();
    assert.equal(await button(warranty, "Kaydet").isDisabled(), true);

    await days.fill("");
    await days.pressSequentially("8a1");
    assert.equal(await days.inputValue(), "81");
    await days.fill("731");
    await warranty.getByText("0 ile 730 gün arasında bir sayı girin.").waitFor();
    assert.equal(await button(warranty, "Kaydet").isDisabled(), true);
    await warranty.getByRole("radio", { name: "180 gün" }).click();
    assert.equal(await days.inputValue(), "180");
    await button(warranty, "Kaydet").click();
    await warranty.getByText("Kaydedildi").waitFor();
    assert.equal(await button(warranty, "Kaydet").isDisabled(), true);

    const pickup = card("Teslim alma süresi");
    await pickup.getByText('Hazır cihazın kaç gün saklanacağı. "Hazır" mesajında ve servis fişinde yazar.').waitFor();
    await pickup.getByLabel("Gün").fill("0");
    await pickup.getByText("1 ile 365 gün arasında bir sayı girin.").waitFor();
    await pickup.getByLabel("Gün").fill("45");
    assert.equal(await pickup.getByRole("radio", { checked: true }).count(), 0);
    await button(pickup, "Kaydet").click();
    await pickup.getByText("Kaydedildi").waitFor();
    assert.deepEqual(await bodiesOf("PATCH", "/v1/shops/:id"), [{ repairWarrantyDays: 180 }, { pickupDays: 45 }]);
    // Each card keeps its own saved mark until its text changes.
    assert.equal(await warranty.getByText("Kaydedildi").count(), 1);
    await warranty.getByLabel("Gün").fill("18");
    assert.equal(await warranty.getByText("Kaydedildi").count(), 0);
  });

  it("offers the days cards only with the repairs module", async () => {
    await openSettings(seedAccounts.demo, "shop");
    const modules = card("Kullandığınız bölümler");
    await modules.getByText("Teknik servis").click();
    await button(modules, "Kaydet").click();
    await modules.getByText("Bölümler güncellendi.").waitFor();
    assert.equal(await card("Varsayılan tamir garantisi").count(), 0);
    assert.equal(await card("Teslim alma süresi").count(), 0);
    await card("Verileriniz").getByText("Tüm kayıtlarınızı tek bir Excel dosyası olarak indirin.").waitFor();
    await button(card("Verileriniz"), "Excel'e aktar").click();
    const dialog = page.getByRole("dialog", { name: "Verileri dışa aktar" });
    await dialog.waitFor();
    await dialog.getByRole("button", { name: "Kapat" }).first().click();
    await dialog.waitFor({ state: "hidden" });
  });
});

describe("branches", () => {
  it("closes at once, reopens, shows last_branch, adds, and edits the phone typed nationally then cleared", async () => {
    await openSettings(seedAccounts.demo, "branches");
    const kadikoy = branchCard("Kadıköy");
    const bornova = branchCard("Bornova");
    const merkez = branchCard("Merkez");
    await branchCard("Eski depo").getByText("Kapalı").waitFor();
    assert.equal(await button(branchCard("Eski depo"), "Kapat").count(), 0);

    await armFault({
      method: "POST",
      path: "/v1/shops/:shop/branches/:branch/close",
      respond: { status: 409, code: "last_branch" },
    });
    await button(kadikoy, "Kapat").click();
    await kadikoy.getByText("Açık en az bir şube kalmalı.").waitFor();
    await button(kadikoy, "Kapat").click();
    await kadikoy.getByText("Kapalı").waitFor();
    await button(bornova, "Kapat").click();
    await bornova.getByText("Kapalı").waitFor();
    // One open branch left: it offers no close button.
    await until(async () => (await button(merkez, "Kapat").count()) === 0, {
      what: "no close on the last open branch",
    });
    await shoot("branches-closed");
    await button(kadikoy, "Yeniden aç").click();
    await button(kadikoy, "Kapat").waitFor();
    await button(merkez, "Kapat").waitFor();
    assert.deepEqual(
      (await standInRequests())
        .filter((r) => r.path.includes("/branches/"))
        .map((r) => `${r.path.split("/").at(-2)} ${r.path.split("/").at(-1)}`),
      [
        `${seedIds.teknoKadikoy} close`,
        `${seedIds.teknoKadikoy} close`,
        `${seedIds.teknoBornova} close`,
        `${seedIds.teknoKadikoy} reopen`,
      ],
    );

    const add = card("Şube ekle");
    assert.equal(await button(add, "Şube ekle").isDisabled(), true);
    await add.getByLabel("Yeni şube adı").fill("  Karşıyaka  ");
    await button(add, "Şube ekle").click();
    await branchCard("Karşıyaka").waitFor();
    assert.equal(await add.getByLabel("Yeni şube adı").inputValue(), "");
    assert.deepEqual(await bodiesOf("POST", "/v1/shops/:id/branches"), [{ name: "Karşıyaka" }]);

    await button(merkez, "Düzenle").click();
    assert.equal(await merkez.getByLabel("Telefon").inputValue(), "0232 111 22 33");
    assert.equal(await button(merkez, "Kaydet").isDisabled(), true);
    await merkez.getByLabel("Telefon").fill(" 0232 444 55 66 ");
    await merkez.getByLabel("Adres").fill("Alsancak ");
    await button(merkez, "Kaydet").click();
    await merkez.getByText("0232 444 55 66 · Alsancak").waitFor();
    await button(merkez, "Düzenle").click();
    await merkez.getByLabel("Telefon").fill("");
    await button(merkez, "Kaydet").click();
    await merkez.getByText("Alsancak", { exact: true }).waitFor();
    assert.deepEqual(await bodiesOf("PATCH", "/v1/shops/:id/branches/:branch"), [
      { name: "Merkez", phone: "0232 444 55 66", address: "Alsancak" },
      { name: "Merkez", phone: "", address: "Alsancak" },
    ]);

    await button(merkez, "Düzenle").click();
    await merkez.getByLabel("Telefon").fill("0132");
    await button(merkez, "Kaydet").click();
    await merkez.getByText("Girilen bilgilerde hata var.").waitFor();
    await button(merkez, "Vazgeç").click();
    assert.equal(await merkez.getByText("Girilen bilgilerde hata var.").count(), 0);
    await merkez.getByText("Alsancak", { exact: true }).waitFor();
  });
});

describe("team", () => {
  const row = (name) => page.locator("button.settings-member").filter({ hasText: name });

  it("shows a manager the team with the locks' reasons and edits staff branches without a role", async () => {
    await openSettings(seedAccounts.manager, "team");
    await row("Ali Kaya").waitFor();
    const expected = [
      ["Ayşe Demir", "İşletme sahibinin rolü ve şubeleri değiştirilemez.", "Tüm şubelerde"],
      ["Ali Kaya", null, "Kadıköy"],
      ["Zeynep Arslan (Siz)", "Kendi rolünüzü ve şubelerinizi değiştiremezsiniz.", "Merkez, Kadıköy"],
      ["Mehmet Öztürk", "Müdürler yalnızca kendi şubelerindeki çalışanları düzenleyebilir.", "+1 diğer şube"],
      ["Elif Şahin", "Müdürler yalnızca kendi şubelerindeki çalışanları düzenleyebilir.", "Kadıköy · +1 diğer şube"],
      ["Can Yıldız", "Müdürler yalnızca kendi şubelerindeki çalışanları düzenleyebilir.", "Merkez · +1 diğer şube"],
    ];
    for (const [name, tooltip, where] of expected) {
      const entry = row(name);
      assert.equal(await entry.isDisabled(), tooltip !== null, name);
      assert.equal(await entry.getAttribute("title"), tooltip, name);
      await entry.getByText(where, { exact: true }).waitFor();
    }
    await row("Zeynep Arslan").getByText("Müdür", { exact: true }).waitFor();

    await row("Ali Kaya").click();
    const editor = page.locator(".settings-team-side");
    await editor.getByText("Müdürler yalnızca kendi şubelerindeki çalışanları düzenleyebilir.").waitFor();
    assert.equal(await editor.getByText("Rol", { exact: true }).count(), 0);
    const chips = editor.getByRole("group", { name: "Erişebildiği şubeler" });
    assert.deepEqual(await chips.getByRole("button").allTextContents(), ["Merkez", "Kadıköy"]);
    assert.equal(await button(editor, "Kaydet").isDisabled(), true);
    await button(chips, "Kadıköy").click();
    assert.equal(await button(editor, "Kaydet").isDisabled(), true, "no branch left");
    await button(chips, "Merkez").click();
    await button(chips, "Kadıköy").click();
    await shoot("member-editor");
    await button(editor, "Kaydet").click();
    await card("Çalışan davet et").waitFor();
    await row("Ali Kaya")
      .getByText("Kadıköy, Merkez", { exact: false })
      .or(row("Ali Kaya").getByText("Merkez, Kadıköy"))
      .waitFor();
    assert.deepEqual(await bodiesOf("PATCH", "/v1/shops/:id/members/:member"), [
      { branchIds: [seedIds.teknoMerkez, seedIds.teknoKadikoy] },
    ]);
  });

  it("lets an owner change a role and remove a member only through the confirmation", async () => {
    await openSettings(seedAccounts.demo, "team");
    await row("Mehmet Öztürk").click();
    const editor = page.locator(".settings-team-side");
    assert.equal(await editor.getByRole("radio", { name: "Çalışan" }).getAttribute("aria-checked"), "true");
    await editor.getByRole("radio", { name: "Müdür" }).click();
    await button(editor, "Kaydet").click();
    await row("Mehmet Öztürk").getByText("Müdür", { exact: true }).waitFor();
    assert.deepEqual(await bodiesOf("PATCH", "/v1/shops/:id/members/:member"), [
      { branchIds: [seedIds.teknoBornova], role: "manager" },
    ]);

    await row("Elif Şahin").click();
    await button(editor, "İşletmeden çıkar").click();
    const dialog = page.getByRole("dialog", { name: "İşletmeden çıkar" });
    await dialog.getByText("Elif Şahin işletmeden çıkarılsın mı? Geçmiş kayıtlarda adı kalır.").waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Vazgeç");
    await button(dialog, "Vazgeç").click();
    assert.equal((await standInCalls("DELETE", "/v1/shops/:id/members/:member")).length, 0);
    await button(editor, "İşletmeden çıkar").click();
    const reads = (await standInCalls("GET", "/v1/shops/:id/members")).length;
    await button(dialog, "İşletmeden çıkar").click();
    await until(async () => (await row("Elif Şahin").count()) === 0, { what: "Elif removed" });
    await card("Çalışan davet et").waitFor();
    assert.equal((await standInCalls("DELETE", "/v1/shops/:id/members/:member")).length, 1);
    assert.equal((await standInCalls("GET", "/v1/shops/:id/members")).length, reads, "the list was read again");
  });

  it("makes codes in a shop of several branches and of one, copies the share text, and revokes a code", async () => {
    await openSettings(seedAccounts.demo, "team");
    const panel = card("Çalışan davet et");
    const pending = card("Bekleyen davetler");
    const entry = (code) => pending.getByTestId("pending-invitation").filter({ hasText: code });
    // Under two days left reads in hours.
    await entry("BEKLE234").getByText("Çalışan · Kadıköy · 30 saat kaldı").waitFor();
    await entry("MUDUR567").getByText("Müdür · Merkez · 20 saat kaldı").waitFor();
    // The closed branch takes no one.
    const offered = panel.getByRole("group", { name: "Hangi şubelerde çalışacak?" });
    await button(offered, "Bornova").waitFor();
    assert.equal(await offered.getByRole("button", { name: "Eski depo" }).count(), 0);

    assert.equal(await button(panel, "Davet kodu oluştur").isDisabled(), true);
    await panel.getByRole("radio", { name: "Müdür" }).click();
    await button(panel.getByRole("group", { name: "Hangi şubelerde çalışacak?" }), "Bornova").click();
    await button(panel, "Davet kodu oluştur").click();
    const code = (await panel.getByTestId("invitation-code").textContent()).trim();
    assert.match(code, /^[A-Z0-9]{8}$/);
    const made = await waitForStandInCall("POST", "/v1/shops/:id/invitations", { at: 0 });
    assert.deepEqual(made.body, { role: "manager", branchIds: [seedIds.teknoBornova] });
    // The date as every other screen writes it ("24 Ara 2026").
    await panel
      .getByText(/^\d{1,2} [A-ZÇĞİÖŞÜ][a-zçğıöşü]{2} \d{4} tarihine kadar geçerli, tek kullanımlık\.$/)
      .waitFor();
    await button(panel, "Kopyala").click();
    await button(panel, "Kopyalandı").waitFor();
    assert.equal(
      await page.evaluate(() => navigator.clipboard.readText()),
      `Tekno GSM sizi Tamrel'e davet ediyor. Uygulamayı açıp "Davet kodum var" deyin ve bu kodu girin: ${code}`,
    );
    await button(panel, "Kopyala").waitFor({ timeout: scaled(3000) });
    await entry(code).getByText("Müdür · Bornova · 7 gün kaldı").waitFor();
    await shoot("code");

    await button(panel, "Yeni kod oluştur").click();
    assert.equal(await panel.getByRole("radio", { name: "Müdür" }).getAttribute("aria-checked"), "true");
    assert.equal(await button(panel, "Davet kodu oluştur").isDisabled(), true);

    await button(entry("BEKLE234"), "İptal et").click();
    const dialog = page.getByRole("dialog", { name: "İptal et" });
    await dialog.getByText("BEKLE234 kodu iptal edilsin mi? Bu kodla artık katılınamaz.").waitFor();
    await button(dialog, "İptal et").click();
    await until(async () => (await entry("BEKLE234").count()) === 0, { what: "BEKLE234 revoked" });
    assert.equal((await standInCalls("DELETE", "/v1/shops/:id/invitations/:invitation")).length, 1);

    // A shop of one branch: no chips, and the code is for that branch.
    await page.getByLabel("İşletme değiştir").selectOption({ label: "Mavi İletişim" });
    await until(() => page.evaluate((id) => Object.values(localStorage).includes(id), seedIds.maviShop), {
      what: "shop switched",
    });
    await page.goto(`${site.url}/settings/team`);
    await until(async () => (await page.getByLabel("İşletme değiştir").inputValue()) === seedIds.maviShop, {
      what: "Mavi İletişim shown",
    });
    const single = card("Çalışan davet et");
    await button(single, "Davet kodu oluştur").waitFor();
    assert.equal(await single.getByRole("group").count(), 0);
    await clearStandInRequests();
    await button(single, "Davet kodu oluştur").click();
    await single.getByTestId("invitation-code").waitFor();
    assert.deepEqual(await bodiesOf("POST", "/v1/shops/:id/invitations"), [
      { role: "staff", branchIds: [seedIds.maviMerkez] },
    ]);
  });

  it("makes a manager's codes for staff only", async () => {
    await openSettings(seedAccounts.manager, "team");
    const panel = card("Çalışan davet et");
    await button(panel, "Davet kodu oluştur").waitFor();
    assert.equal(await panel.getByRole("radio").count(), 0);
    await button(panel.getByRole("group", { name: "Hangi şubelerde çalışacak?" }), "Kadıköy").click();
    await button(panel, "Davet kodu oluştur").click();
    await panel.getByTestId("invitation-code").waitFor();
    assert.deepEqual(await bodiesOf("POST", "/v1/shops/:id/invitations"), [
      { role: "staff", branchIds: [seedIds.teknoKadikoy] },
    ]);
  });
});

describe("profile", () => {
  it("validates on press, sends the phone in E.164 and a cleared phone not at all", async () => {
    await openSettings(seedAccounts.demo, "profile");
    const profile = card("Profilim");
    const name = profile.getByLabel("Ad soyad");
    const phone = profile.getByLabel("Telefon");
    await profile.getByText(seedAccounts.demo.email).waitFor();
    assert.equal(await name.inputValue(), "Ayşe Demir");
    assert.equal(await phone.inputValue(), "0532 111 22 33");
    assert.equal(await button(profile, "Kaydet").isDisabled(), true);

    await name.fill("A");
    await phone.fill("123");
    assert.equal(await profile.getByText("Adınızı ve soyadınızı girin.").count(), 0, "checked only on press");
    await button(profile, "Kaydet").click();
    await profile.getByText("Adınızı ve soyadınızı girin.").waitFor();
    await profile.getByText("Geçerli bir telefon numarası girin (ör. 0532 111 22 33).").waitFor();
    assert.equal((await standInCalls("PATCH", "/v1/me")).length, 0);
    // The first refused field takes the focus; changing a field clears its own message only.
    assert.equal(
      await name.evaluate((field) => field === document.activeElement),
      true,
      "the name did not take the focus",
    );
    await name.fill("Ayşe Y");
    assert.equal(await profile.getByText("Adınızı ve soyadınızı girin.").count(), 0);
    await profile.getByText("Geçerli bir telefon numarası girin (ör. 0532 111 22 33).").waitFor();
    // Typed past the API's limit, the name stops at it.
    await name.pressSequentially("z".repeat(80));
    assert.equal((await name.inputValue()).length, 80);
    // A refusal naming a field marks it and sends the focus there until it changes.
    await phone.fill("05551112233");
    await armFault({
      method: "PATCH",
      path: "/v1/me",
      respond: { status: 400, code: "validation_failed", details: { field: "phone" } },
    });
    await button(profile, "Kaydet").click();
    await profile.getByText("Girilen bilgilerde hata var.").waitFor();
    await profile.getByText("Geçerli bir telefon numarası girin (ör. 0532 111 22 33).").waitFor();
    assert.equal(
      await phone.evaluate((field) => field === document.activeElement),
      true,
      "the refused phone did not take the focus",
    );
    await phone.fill("0555 111 22 33");
    assert.equal(await profile.getByText("Geçerli bir telefon numarası girin (ör. 0532 111 22 33).").count(), 0);
    assert.equal(await profile.getByText("Girilen bilgilerde hata var.").count(), 0);
    await clearStandInRequests();

    await name.fill(" Ayşe Yılmaz ");
    await phone.fill("05551112233");
    await button(profile, "Kaydet").click();
    await profile.getByText("Kaydedildi").waitFor();
    assert.equal(await phone.inputValue(), "0555 111 22 33");
    assert.equal(await name.inputValue(), "Ayşe Yılmaz");
    assert.equal(await profile.getByText("Adınızı ve soyadınızı girin.").count(), 0);

    await phone.fill("");
    assert.equal(await profile.getByText("Kaydedildi").count(), 0);
    await button(profile, "Kaydet").click();
    await profile.getByText("Kaydedildi").waitFor();
    assert.deepEqual(await bodiesOf("PATCH", "/v1/me"), [
      { fullName: "Ayşe Yılmaz", phone: "+905551112233" },
      { fullName: "Ayşe Yılmaz" },
    ]);
    await page.reload();
    await card("Profilim").getByLabel("Ad soyad").waitFor();
    await until(async () => (await card("Profilim").getByLabel("Ad soyad").inputValue()) === "Ayşe Yılmaz", {
      what: "name",
    });
    assert.equal(await card("Profilim").getByLabel("Telefon").inputValue(), "");
  });

  it("changes the password in the four ways it can go", async () => {
    await openSettings(seedAccounts.demo, "profile");
    const form = card("Şifre değiştir");
    const submit = button(form, "Şifre değiştir");
    const fill = async (current, password, confirm) => {
      await form.getByLabel("Mevcut şifre").fill(current);
      await form.getByLabel("Yeni şifre", { exact: true }).fill(password);
      await form.getByLabel("Yeni şifre (tekrar)").fill(confirm);
    };
    assert.equal(await submit.isDisabled(), true);
    assert.equal(await form.locator('input[name="username"]').inputValue(), seedAccounts.demo.email);

    await fill(seedAccounts.demo.password, "kisa-77", "kisa-77");
    await submit.click();
    await form.getByText("Şifre en az 8 karakter olmalı.").waitFor();
    await fill(seedAccounts.demo.password, "yeni-sifre-1", "yeni-sifre-2");
    await submit.click();
    await form.getByText("Yeni şifreler aynı değil.").waitFor();
    assert.deepEqual(await authCalls(), [], "a check failure calls nothing");

    await fill("yanlis-sifre", "yeni-sifre-1", "yeni-sifre-1");
    await submit.click();
    await form.getByText("Mevcut şifre hatalı.").waitFor();
    assert.deepEqual(await authCalls(), ["POST /auth/v1/token"]);

    await clearStandInRequests();
    await fill(seedAccounts.demo.password, "yeni-sifre-1", "yeni-sifre-1");
    await submit.click();
    await form.getByText("Şifreniz değişti.").waitFor();
    const calls = (await standInRequests()).filter((r) => r.family === "auth");
    assert.deepEqual(
      calls.map((r) => `${r.method} ${r.path}`),
      ["POST /auth/v1/token", "PUT /auth/v1/user"],
    );
    assert.deepEqual(
      [calls[0].body.email, calls[0].body.password],
      [seedAccounts.demo.email, seedAccounts.demo.password],
    );
    assert.equal(calls[1].body.password, "yeni-sifre-1");
    for (const label of ["Mevcut şifre", "Yeni şifre", "Yeni şifre (tekrar)"]) {
      assert.equal(await form.getByLabel(label, { exact: true }).inputValue(), "", label);
    }
    await form.getByLabel("Mevcut şifre").fill("x");
    assert.equal(await form.getByText("Şifreniz değişti.").count(), 0);
    const signedIn = await fetch(`${standInUrl}/auth/v1/token?grant_type=password`, {
      method: "POST",
      headers: { apikey: "k" },
      body: JSON.stringify({ email: seedAccounts.demo.email, password: "yeni-sifre-1" }),
    });
    assert.equal(signedIn.status, 200);
  });
});

describe("account deletion", () => {
  async function deleteAccount() {
    await openSettings(seedAccounts.leaving, "profile");
    await button(card("Hesap"), "Hesabımı sil…").click();
    const dialog = page.getByRole("dialog", { name: "Hesabımı sil" });
    const field = dialog.getByLabel("Onaylamak için SİL yazın");
    const confirm = button(dialog, "Hesabımı kalıcı olarak sil");
    assert.equal(await page.evaluate(() => document.activeElement?.tagName), "INPUT");
    await field.fill("SIL");
    assert.equal(await confirm.isDisabled(), true);
    await field.fill(" sil ");
    return { dialog, confirm };
  }

  it("deletes the account and lands on the sign-in form", async () => {
    const { confirm } = await deleteAccount();
    await shoot("delete-dialog");
    await confirm.click();
    await page.getByRole("button", { name: "Giriş yap" }).waitFor();
    assert.equal(await sidebar().count(), 0);
    assert.equal((await standInCalls("DELETE", "/v1/me")).length, 1);
    assert.ok((await authCalls()).includes("POST /auth/v1/logout"));
  });

  it("stays signed in with no sign-out when the deletion fails", async () => {
    const { dialog, confirm } = await deleteAccount();
    await armFault({ method: "DELETE", path: "/v1/me", respond: { status: 500, code: "internal" } });
    await confirm.click();
    await dialog.getByText("Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.").waitFor();
    assert.equal(await confirm.isDisabled(), false);
    assert.equal(await sidebar().count(), 1);
    assert.deepEqual(await authCalls(), []);
  });

  it("still lands on the sign-in form when the sign-out fails after the deletion", async () => {
    const { confirm } = await deleteAccount();
    await armFault({ method: "POST", path: "/auth/v1/logout", respond: { status: 500 } });
    await confirm.click();
    await page.getByRole("button", { name: "Giriş yap" }).waitFor();
    assert.equal((await standInCalls("DELETE", "/v1/me")).length, 1);
    // Signed out for good: a reload does not bring the deleted account back.
    await page.reload();
    await page.getByRole("button", { name: "Giriş yap" }).waitFor();
    assert.equal(await sidebar().count(), 0);
  });
});

describe("this computer", () => {
  it("shows only the printer card in a plain browser", async () => {
    await openSettings(seedAccounts.staff, "computer");
    await card("Yazıcı ayarları")
      .getByText(/^Etiket yazıcısı, rulo boyu/)
      .waitFor();
    assert.equal(
      await page
        .locator(".settings-content")
        .getByText(/^Tamrel /)
        .count(),
      0,
    );
    await button(card("Yazıcı ayarları"), "Yazıcı ayarları").click();
    const dialog = page.getByRole("dialog", { name: "Yazıcı ayarları (bu bilgisayar)" });
    await dialog.waitFor();
    await shoot("print-settings");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "hidden" });
    await card("Yazıcı ayarları").waitFor();
  });

  it("shows the program's version inside the shell, and nothing when the call fails", async () => {
    const shellBrowser = await launchBrowser();
    try {
      const shell = await installFakeShell(shellBrowser.context);
      const shellPage = await shellBrowser.context.newPage();
      await shellPage.goto(site.url);
      await signIn(shellPage, seedAccounts.staff);
      await shellPage.goto(`${site.url}/settings/computer`);
      await shellPage.getByText("Tamrel 0.1.2", { exact: true }).waitFor();
      await shellPage.screenshot({ path: join(artifactsDir, "settings-computer-shell-light.png") });
      shell.answer("plugin:app|version", () => {
        throw new Error("no version");
      });
      await shellPage.reload();
      await shellPage.getByRole("heading", { name: "Yazıcı ayarları" }).waitFor();
      await until(() => shell.callsOf("plugin:app|version").length >= 2, { what: "second version call" });
      await new Promise((r) => setTimeout(r, scaled(200)));
      assert.equal(
        await shellPage
          .locator(".settings-content")
          .getByText(/^Tamrel /)
          .count(),
        0,
      );
    } finally {
      await shellBrowser.close();
    }
  });
});
