// The app frame in a real browser against the stand-in: signing in, up and out,
// the password reset, onboarding, the sidebar's switches, history and scheme, and
// the two answers that take over the window (app_outdated and 401).
import assert from "node:assert/strict";
import { beforeEach, describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import {
  armFault,
  browserSuite,
  cachedQueries,
  callApi,
  configureStandIn,
  resetStandIn,
  scaled,
  screenshots,
  signIn as signInAs,
  standInUrl,
  tokenOf,
  until,
} from "./support.mjs";

// A stand-in of the file's own on a free port, so other test runs sharing 8787 cannot
// reset it or change its settings mid-test.
let page;
let site;
browserSuite({ ownStandIn: true, ready: (suite) => ({ site, page } = suite) });

beforeEach(async () => {
  await resetStandIn();
  await page.emulateMedia({ colorScheme: "light" });
  await page.goto(site.url);
  await page.evaluate(() => localStorage.clear());
  await page.goto(site.url);
});

const signIn = (account = seedAccounts.demo) => signInAs(page, account, { waitForFrame: false });

const sidebar = () => page.locator("aside.frame-sidebar");
const alert = (text) => page.getByRole("alert").getByText(text, { exact: true });
const signInButton = () => page.getByRole("button", { name: "Giriş yap" });

async function signedInFrame() {
  await sidebar().getByRole("link", { name: "Özet" }).waitFor();
}

describe("signing in", () => {
  it("signs in to the frame and out again, light and dark", async () => {
    await signInButton().waitFor();
    await screenshots(page, "frame-sign-in");

    await signIn();
    await signedInFrame();
    assert.equal(await page.getByLabel("İşletme değiştir").inputValue(), seedIds.teknoShop);
    await page.getByTestId("user-email").getByText(seedAccounts.demo.email).waitFor();
    await screenshots(page, "frame-signed-in");

    await page.getByRole("button", { name: "Çıkış yap" }).click();
    await signInButton().waitFor();
    assert.equal(await sidebar().count(), 0);
  });

  for (const [what, account, setup, message] of [
    [
      "a wrong password",
      { email: seedAccounts.demo.email, password: "yanlis-sifre" },
      null,
      "E-posta ya da şifre hatalı.",
    ],
    [
      "an unconfirmed e-mail",
      seedAccounts.pending,
      null,
      "Hesap açıldı. E-postanıza gelen bağlantıyla adresinizi doğrulayın, sonra giriş yapın.",
    ],
  ]) {
    it(`shows the message for ${what}`, async () => {
      if (setup) await configureStandIn(setup);
      await signIn(account);
      await alert(message).waitFor();
    });
  }

  it("shows the rate limit after too many failures", async () => {
    await configureStandIn({ signInAttemptsPerMinute: 2 });
    const wrong = { email: seedAccounts.demo.email, password: "yanlis-sifre" };
    for (let i = 0; i < 2; i += 1) {
      await signIn(wrong);
      await alert("E-posta ya da şifre hatalı.").waitFor();
    }
    await signIn(seedAccounts.demo);
    await alert("Çok fazla deneme yaptınız. Biraz bekleyip tekrar deneyin.").waitFor();
  });

  it("sends the address trimmed but not lower-cased", async () => {
    const sent = page.waitForRequest((r) => r.url().includes("/auth/v1/token"));
    await signIn({ email: "  DEMO@tamrel.test ", password: seedAccounts.demo.password });
    assert.equal(JSON.parse((await sent).postData()).email, "DEMO@tamrel.test");
    await signedInFrame();
  });
});

describe("creating an account", () => {
  async function fillSignUp(email) {
    await page.getByRole("link", { name: "Hesap oluştur" }).click();
    await page.getByRole("textbox", { name: "Ad", exact: true }).fill("Mehmet");
    await page.getByLabel("Soyad").fill("Yıldız");
    await page.getByLabel("E-posta").fill(email);
    await page.locator("input[autocomplete=new-password]").first().fill("yeni-hesap-1");
    await page.getByLabel("Şifre (tekrar)").fill("yeni-hesap-1");
    await page.getByLabel("Telefon").fill("0532 111 22 33");
  }

  it("checks the fields, creates the account and opens the first-shop screen", async () => {
    await page.getByRole("link", { name: "Hesap oluştur" }).click();
    await page.getByRole("button", { name: "Hesap oluştur" }).click();
    // Both names empty: the message once, under the first name.
    assert.equal(await page.getByText("Adınızı ve soyadınızı girin.").count(), 1);
    await page.getByText("Geçerli bir e-posta adresi girin.").waitFor();
    await page.getByRole("link", { name: "Hesabım var, giriş yapayım" }).click();

    await fillSignUp("  Mehmet@Ornek.com ");
    const sent = page.waitForRequest((r) => r.url().includes("/auth/v1/signup"));
    await page.getByRole("button", { name: "Hesap oluştur" }).click();
    const body = JSON.parse((await sent).postData());
    assert.equal(body.email, "mehmet@ornek.com");
    assert.deepEqual(body.data, { full_name: "Mehmet Yıldız", phone: "+905321112233" });
    await page.getByRole("heading", { name: "İşletmenizi kuralım" }).waitFor();
    // Whatever the path, a user without a shop sees only the onboarding.
    await page.goto(`${site.url}/settings`);
    await page.getByRole("heading", { name: "İşletmenizi kuralım" }).waitFor();
    assert.equal(await sidebar().count(), 0);
  });

  it("says when the address awaits confirmation", async () => {
    await configureStandIn({ confirmEmail: true });
    await fillSignUp("onay@ornek.com");
    await page.getByRole("button", { name: "Hesap oluştur" }).click();
    await alert("Hesap açıldı. E-postanıza gelen bağlantıyla adresinizi doğrulayın, sonra giriş yapın.").waitFor();
  });
});

describe("password reset", () => {
  async function askForCode() {
    await page.getByLabel("E-posta").fill(seedAccounts.demo.email);
    await page.getByRole("button", { name: "Şifremi unuttum" }).click();
    assert.equal(await page.getByLabel("E-posta").inputValue(), seedAccounts.demo.email);
    await page.getByRole("button", { name: "Kod gönder" }).click();
    await page.getByText("E-postanıza gelen kodu ve yeni şifrenizi girin.").waitFor();
    const mail = await (await fetch(`${standInUrl}/__test/mail?to=${seedAccounts.demo.email}`)).json();
    return mail.code;
  }

  it("refuses an expired code and stays signed out", async () => {
    await configureStandIn({ recoveryCodeMs: 1 });
    const code = await askForCode();
    // Pressed with the code and password empty: both say so, the code takes the focus,
    // and typing in it clears its message only.
    await page.getByLabel("E-posta").focus();
    await page.getByRole("button", { name: "Şifreyi kaydet" }).click();
    await page.getByText("Kod geçersiz ya da süresi dolmuş.").waitFor();
    await page.getByText("Şifre en az 8 karakter olmalı.").waitFor();
    assert.equal(await page.getByLabel("Kod").evaluate((field) => field === document.activeElement), true);
    await page.getByLabel("Kod").fill(code);
    assert.equal(await page.getByText("Kod geçersiz ya da süresi dolmuş.").count(), 0);
    await page.getByText("Şifre en az 8 karakter olmalı.").waitFor();
    await page.getByLabel("Yeni şifre").fill("yepyeni-sifre-1");
    await page.getByRole("button", { name: "Şifreyi kaydet" }).click();
    await alert("Kod geçersiz ya da süresi dolmuş.").waitFor();
    await page.getByRole("button", { name: "Girişe dön" }).click();
    await signInButton().waitFor();
  });

  it("keeps the verified session after a refused password and then saves it", async () => {
    const code = await askForCode();
    await page.getByLabel("Kod").fill(` ${code} `);
    await page.getByLabel("Yeni şifre").fill(seedAccounts.demo.password);
    await page.getByRole("button", { name: "Şifreyi kaydet" }).click();
    await alert("Yeni şifre eskisinden farklı olmalı.").waitFor();
    // The code is spent; only the password goes again.
    await page.getByLabel("Yeni şifre").fill("yepyeni-sifre-1");
    await page.getByRole("button", { name: "Şifreyi kaydet" }).click();
    await signedInFrame();
  });
});

describe("onboarding", () => {
  it("creates the first shop with the modules in the order switched on", async () => {
    await signIn(seedAccounts.newcomer);
    await page.getByRole("heading", { name: "İşletmenizi kuralım" }).waitFor();
    const submit = page.getByRole("button", { name: "İşletme oluştur", exact: true }).last();
    await page.getByLabel("İşletme adı").fill("   ");
    assert.equal(await submit.isDisabled(), true);
    for (const name of ["Teknik servis", "Cihaz alım-satımı", "Aksesuar satışı"]) await page.getByText(name).click();
    await page.getByText("En az bir bölüm seçin.").waitFor();
    await page.getByText("Aksesuar satışı").click();
    await page.getByText("Teknik servis").click();
    await page.getByLabel("İşletme adı").fill("Yıldız Telekom");
    const created = page.waitForRequest((r) => r.url().endsWith("/v1/shops") && r.method() === "POST");
    await submit.click();
    assert.deepEqual(JSON.parse((await created).postData()), {
      name: "Yıldız Telekom",
      businessType: "phone",
      branchName: "Merkez",
      modules: ["products", "repairs"],
    });
    await signedInFrame();
    await sidebar().getByRole("link", { name: "Servis" }).waitFor();
    assert.equal(await sidebar().getByRole("link", { name: "Cihaz modelleri" }).count(), 1);
  });

  it("refuses an invalid or used code and joins with a good one", async () => {
    const owner = await tokenOf(seedAccounts.demo);
    const invitation = await callApi(owner, "POST", `/v1/shops/${seedIds.maviShop}/invitations`, {
      role: "staff",
      branchIds: [seedIds.maviMerkez],
    });
    assert.equal(invitation.status, 201, JSON.stringify(invitation.body));
    const used = await callApi(owner, "POST", `/v1/shops/${seedIds.maviShop}/invitations`, {
      role: "staff",
      branchIds: [seedIds.maviMerkez],
    });
    const staff = await tokenOf(seedAccounts.staff);
    assert.equal((await callApi(staff, "POST", "/v1/invitations/accept", { code: used.body.code })).status, 200);

    await signIn(seedAccounts.newcomer);
    await page.getByRole("radio", { name: "Davet kodum var" }).click();
    const codeField = page.getByLabel("Davet kodu");
    const join = page.getByRole("button", { name: "Katıl" });
    await codeField.fill("abcdefg");
    assert.equal(await codeField.inputValue(), "ABCDEFG");
    assert.equal(await join.isDisabled(), true);
    await codeField.fill("ABCDEFGH");
    await join.click();
    await alert("Davet kodu geçersiz ya da süresi dolmuş.").waitFor();
    // The error line belongs to the join form only.
    await page.getByRole("radio", { name: "İşletme oluştur" }).click();
    assert.equal(await page.getByRole("alert").count(), 0);
    await page.getByRole("radio", { name: "Davet kodum var" }).click();

    await codeField.fill(used.body.code.toLowerCase());
    await join.click();
    await alert("Davet kodu geçersiz ya da süresi dolmuş.").waitFor();

    await codeField.fill(invitation.body.code);
    await join.click();
    await signedInFrame();
    assert.equal(await page.getByLabel("İşletme değiştir").inputValue(), seedIds.maviShop);
  });

  it("adds another shop from the switcher, or goes back with Vazgeç", async () => {
    await signIn();
    await signedInFrame();
    await page.getByLabel("İşletme değiştir").selectOption({ label: "+ Yeni işletme ekle" });
    await page.getByRole("heading", { name: "Yeni işletme" }).waitFor();
    assert.equal(await page.getByRole("button", { name: "Çıkış yap" }).count(), 0);
    await page.getByRole("button", { name: "Vazgeç" }).click();
    await signedInFrame();
    assert.equal(await page.getByLabel("İşletme değiştir").inputValue(), seedIds.teknoShop);
  });
});

describe("the sidebar", () => {
  it("switches branch and shop", async () => {
    await signIn();
    await signedInFrame();
    await page.getByLabel("Şube").selectOption({ label: "Kadıköy" });
    assert.equal(
      await page.evaluate((id) => localStorage.getItem(`tamrel.activeBranch.${id}`), seedIds.teknoShop),
      seedIds.teknoKadikoy,
    );
    await page.getByLabel("İşletme değiştir").selectOption({ label: "Mavi İletişim" });
    await page.getByTestId("user-email").waitFor();
    await sidebar().getByRole("link", { name: "Stok" }).waitFor({ state: "detached" });
    assert.equal(await page.getByLabel("Şube").count(), 0, "a single-branch shop has no branch switcher");
    assert.equal(await page.evaluate(() => localStorage.getItem("tamrel.activeShop")), seedIds.maviShop);
  });

  it("asks before a shop switch drops a sale's basket, and the new shop starts with nothing of the old form", async () => {
    const token = await tokenOf(seedAccounts.demo);
    // Mavi İletişim sells too, so the old shop's sale form has a place to land in.
    const modules = { modules: ["repairs", "devices", "products"] };
    assert.equal((await callApi(token, "PATCH", `/v1/shops/${seedIds.maviShop}`, modules)).status, 200);
    await signIn();
    await signedInFrame();
    await page.evaluate(
      ([shopId, branchId]) => localStorage.setItem(`tamrel.formBranch.${shopId}`, branchId),
      [seedIds.teknoShop, seedIds.teknoKadikoy],
    );
    await page.goto(`${site.url}/deals/sale/new`);
    const search = page.getByRole("combobox", { name: "IMEI, seri no, barkod veya ad" });
    await search.fill("8690000000017");
    await search.press("Enter");
    const line = page.locator("tr.sl-line");
    await line.waitFor();

    const switcher = page.getByLabel("İşletme değiştir");
    const leave = page.getByRole("dialog", { name: "Kaydedilmemiş bilgiler var" });
    await switcher.selectOption({ label: "Mavi İletişim" });
    await leave.getByRole("button", { name: "Forma dön" }).click();
    await leave.waitFor({ state: "detached" });
    assert.equal(await switcher.inputValue(), seedIds.teknoShop);
    assert.equal(await line.count(), 1);
    assert.match(page.url(), /\/deals\/sale\/new$/);

    await switcher.selectOption({ label: "Mavi İletişim" });
    await leave.getByRole("button", { name: "Çık, bilgiler silinsin" }).click();
    await until(async () => (await switcher.inputValue()) === seedIds.maviShop, { what: "Mavi İletişim chosen" });
    await page.waitForURL(/\/deals$/);
    await page.getByText("Henüz kayıt yok.").waitFor();
    assert.equal(await page.locator(".dl-row").count(), 0, "none of Tekno GSM's deals");
    await page.keyboard.press("Control+n");
    await page.waitForURL(/\/deals\/sale\/new$/);
    await search.waitFor();
    assert.equal(await line.count(), 0, "the old basket is gone");
    const sales = (await fetch(`${standInUrl}/__test/requests`).then((r) => r.json())).requests.filter(
      (r) => r.method === "POST" && /\/sales$/.test(r.path),
    );
    assert.deepEqual(sales, []);
  });

  it("sets the colour scheme and keeps it", async () => {
    await signIn();
    await signedInFrame();
    await page.getByRole("radio", { name: "Koyu" }).click();
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "dark");
    await page.reload();
    await signedInFrame();
    assert.equal(await page.getByRole("radio", { name: "Koyu" }).getAttribute("aria-checked"), "true");
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "dark");
    await page.getByRole("radio", { name: "Açık" }).click();
    assert.equal(await page.evaluate(() => localStorage.getItem("tamrel.theme")), "light");
  });

  it("goes back and forward, and a new page cuts off the forward history", async () => {
    await signIn();
    await signedInFrame();
    const back = sidebar().getByRole("button", { name: "Geri" });
    const forward = sidebar().getByRole("button", { name: "İleri" });
    for (const name of ["Kişiler", "Gelir / gider", "Ayarlar"]) await sidebar().getByRole("link", { name }).click();
    await page.waitForURL("**/settings");
    await back.click();
    await back.click();
    await page.waitForURL("**/contacts");
    assert.equal(await forward.isEnabled(), true);
    await forward.click();
    await page.waitForURL("**/money");
    await page.keyboard.press("Alt+ArrowLeft");
    await page.waitForURL("**/contacts");
    await sidebar().getByRole("link", { name: "Stok" }).click();
    await page.waitForURL("**/stock");
    // The page's chunk may still be loading, the frame showing the last page till then.
    await until(() => forward.isDisabled(), { what: "forward disabled after a new page" });
    assert.equal(await sidebar().getByRole("link", { name: "Stok" }).getAttribute("aria-current"), "page");
  });

  it("redirects hidden or unknown routes to the home screen", async () => {
    await signIn(seedAccounts.staff);
    await signedInFrame();
    for (const path of ["/analytics", "/repairs/a/b/c", "/nowhere"]) {
      await page.goto(`${site.url}${path}`);
      await signedInFrame();
      await page.waitForURL(`${site.url}/`);
    }
    assert.equal(await sidebar().getByRole("link", { name: "Analiz" }).count(), 0);
  });

  it("resizes the column by keys and double click, and keeps the width", async () => {
    await signIn();
    await signedInFrame();
    const handle = page.getByRole("separator", { name: /Menünün genişliği/ });
    await handle.focus();
    await page.keyboard.press("Shift+ArrowRight");
    await page.keyboard.press("ArrowRight");
    assert.equal(await handle.getAttribute("aria-valuenow"), "300");
    assert.equal(Math.round((await sidebar().boundingBox()).width), 300);
    await page.reload();
    await signedInFrame();
    assert.equal(await page.evaluate(() => localStorage.getItem("tamrel.sidebarWidth")), "300");
    const box = await handle.boundingBox();
    await page.mouse.move(box.x + 4, 300);
    await page.mouse.down();
    await page.mouse.move(box.x + 4 - 500, 300);
    await page.mouse.up();
    assert.equal(await handle.getAttribute("aria-valuenow"), "200");
    await handle.dblclick();
    assert.equal(await handle.getAttribute("aria-valuenow"), "248");
  });

  it("zooms by keys and keeps the step", async () => {
    await signIn();
    await signedInFrame();
    const zoom = page.getByLabel("Yazı boyutu");
    assert.equal(await zoom.inputValue(), "1");
    for (let i = 0; i < 6; i += 1) await page.keyboard.press("Control+=");
    assert.equal(await zoom.inputValue(), "1.5");
    await page.keyboard.press("Control+0");
    assert.equal(await zoom.inputValue(), "1");
    await page.keyboard.press("Control+-");
    assert.equal(await page.evaluate(() => localStorage.getItem("tamrel.zoom")), "0.9");
  });
});

describe("answers that take over", () => {
  it("shows only the forced-update screen after app_outdated, also after a sign-out", async () => {
    await signIn();
    await signedInFrame();
    await sidebar().getByRole("link", { name: "Kişiler" }).click();
    // The screen's own requests answered first: one answered after the change would take over before the switch.
    await page.locator(".ct-row").first().waitFor();
    await page.waitForLoadState("networkidle");
    await configureStandIn({ minDesktopVersion: "9.0.0" });
    await page.getByLabel("İşletme değiştir").selectOption({ label: "Mavi İletişim" });
    await page.getByRole("heading", { name: "Güncelleme gerekli" }).waitFor();
    assert.equal(await sidebar().count(), 0);
    // In a browser the update button sends the user to the download page at once.
    await page.evaluate(() => {
      window.open = (...args) => {
        window.openedLinks = [...(window.openedLinks ?? []), args];
        return null;
      };
    });
    await page.getByRole("button", { name: "Güncelle" }).click();
    await page.getByRole("button", { name: /^[a-z.]+'tan indir$/ }).click();
    const opened = await page.evaluate(() => window.openedLinks);
    assert.equal(opened.length, 2);
    for (const [url, target, features] of opened) {
      assert.match(url, /^https:\/\/[a-z.]+\/indir\/$/);
      assert.deepEqual([target, features], ["_blank", "noopener"]);
    }
    await page.getByRole("heading", { name: "Güncelleme gerekli" }).waitFor();
  });

  it("signs out on a 401 from any route and empties the cache", async () => {
    await signIn();
    await signedInFrame();
    await sidebar().getByRole("link", { name: "Gelir / gider" }).click();
    const cached = await until(
      async () => {
        const keys = (await cachedQueries(page)).filter((q) => q.hasData).map((q) => JSON.stringify(q.key));
        return keys.some((k) => k.includes("money")) && keys;
      },
      { what: "the money screen's answers in the cache" },
    );
    assert.ok(cached.length > 2, `the cache holds the frame's answers too: ${cached}`);
    const token = await page.evaluate(() => {
      const key = Object.keys(localStorage).find((k) => k.includes("auth-token"));
      return JSON.parse(localStorage.getItem(key)).access_token;
    });
    await fetch(`${standInUrl}/auth/v1/logout?scope=global`, {
      method: "POST",
      headers: { authorization: `Bearer ${token}`, apikey: "test" },
    });
    await page.getByLabel("İşletme değiştir").selectOption({ label: "Mavi İletişim" });
    await signInButton().waitFor();
    const kept = (await cachedQueries(page)).filter((q) => q.hasData).map((q) => JSON.stringify(q.key));
    assert.deepEqual(kept, [], "answers cached before the 401 stayed in the cache");
    // With the next user's first answer held, a cache that kept anything would
    // show the frame at once from the old answers; an emptied one shows loading.
    await armFault({ method: "GET", path: "/v1/me", holdMs: 1500, when: "before" });
    await signIn();
    await page.locator(".ui-screen[aria-busy=true]").waitFor();
    await page.waitForTimeout(scaled(700));
    assert.equal(await sidebar().count(), 0, "the frame showed answers cached before the 401");
    await signedInFrame();
  });
});
