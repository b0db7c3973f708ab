// The account forms in Chromium against the stand-in: fields stop at the limits the
// API keeps, refusals mark the field they name and send the focus to the first bad
// field, a field's mark goes when it changes, and sign-up says the name message once.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedInvitations } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { armFault, browserSuite, resetStandIn, signIn, standInCalls } from "./support.mjs";

const suite = browserSuite();
const nameMessage = "Adınızı ve soyadınızı girin.";

async function openFresh(path = "/") {
  const { page, site } = suite;
  await resetStandIn();
  await page.goto(site.url);
  await page.evaluate(() => localStorage.clear());
  await page.goto(site.url + path);
}

const isFocused = (locator) => locator.evaluate((element) => element === document.activeElement);
const invalid = async (locator) => (await locator.getAttribute("aria-invalid")) === "true";

describe("sign-up", () => {
  it("stops names at the limit, says the name message once and focuses the first bad field", async () => {
    const { page } = suite;
    await openFresh("/sign-up");
    const first = page.getByRole("textbox", { name: "Ad", exact: true });
    const last = page.getByRole("textbox", { name: "Soyad" });
    const email = page.getByLabel("E-posta");
    const submit = page.getByRole("button", { name: "Hesap oluştur" });

    // Nothing filled: one name message, under the first name, which takes the focus.
    await email.focus();
    await submit.click();
    assert.equal(await page.getByText(nameMessage).count(), 1);
    assert.equal(
      await first.getAttribute("aria-describedby").then((id) => page.locator(`[id="${id}"]`).textContent()),
      nameMessage,
    );
    assert.ok(await invalid(last), "the empty last name is not marked");
    assert.ok(await isFocused(first), "the first bad field did not take the focus");

    // Only the last name empty: the message moves under it, and so does the focus.
    await first.fill("Ayşe");
    assert.equal(await invalid(first), false, "the first name's mark stayed after it changed");
    await email.fill("ayse@");
    await submit.click();
    assert.equal(await page.getByText(nameMessage).count(), 1);
    assert.equal(
      await last.getAttribute("aria-describedby").then((id) => page.locator(`[id="${id}"]`).textContent()),
      nameMessage,
    );
    assert.ok(await isFocused(last), "the focus did not go to the last name");
    await page.getByText("Geçerli bir e-posta adresi girin.").waitFor();

    // Changing a field clears its own message only.
    await last.fill("Y");
    assert.equal(await page.getByText(nameMessage).count(), 0);
    await page.getByText("Geçerli bir e-posta adresi girin.").waitFor();
    await email.fill("ayse@ornek.com");
    assert.equal(await page.getByText("Geçerli bir e-posta adresi girin.").count(), 0);

    // Typed past the limit, the names stop where the joined name still fits.
    await first.fill("");
    await first.pressSequentially("a".repeat(90));
    assert.equal((await first.inputValue()).length, 78);
    await last.fill("");
    await last.pressSequentially("b".repeat(5));
    assert.equal(await last.inputValue(), "b", "the last name took more than the full name has room for");
    await first.press("End");
    await first.press("Backspace");
    await first.press("Backspace");
    assert.equal((await first.inputValue()).length, 76);
    await last.press("End");
    await last.pressSequentially("bbb");
    assert.equal(await last.inputValue(), "bbb");

    await page.locator("input[autocomplete=new-password]").first().fill("yeni-hesap-1");
    await page.getByLabel("Şifre (tekrar)").fill("yeni-hesap-1");
    const sent = page.waitForRequest((r) => r.url().includes("/auth/v1/signup"));
    await submit.click();
    const body = JSON.parse((await sent).postData());
    assert.equal(body.data.full_name, `${"a".repeat(76)} bbb`);
    assert.equal(body.data.full_name.length, 80);
    await page.getByRole("heading", { name: "İşletmenizi kuralım" }).waitFor();
  });
});

describe("onboarding", () => {
  it("keeps the shop name to the API's limit and marks the field a refusal names until it changes", async () => {
    const { page } = suite;
    await openFresh();
    await signIn(page, seedAccounts.newcomer, { waitForFrame: false });
    const name = page.getByLabel("İşletme adı");
    await name.waitFor();
    await name.focus();
    await page.keyboard.insertText("Ç".repeat(395));
    assert.equal((await name.inputValue()).length, 80);
    await name.pressSequentially("ab");
    assert.equal((await name.inputValue()).length, 80);

    await armFault({
      method: "POST",
      path: "/v1/shops",
      respond: { status: 400, code: "validation_failed", details: { field: "name" } },
    });
    const create = page.getByRole("button", { name: "İşletme oluştur", exact: true }).last();
    await page.getByText("Bilgisayar").click();
    await create.click();
    await page.getByRole("alert").getByText("Girilen bilgilerde hata var.").waitFor();
    assert.ok(await invalid(name), "the refused field is not marked");
    assert.ok(await isFocused(name), "the refused field did not take the focus");

    await name.fill("Kuzey İletişim");
    assert.equal(await invalid(name), false, "the mark stayed after the field changed");
    assert.equal(await page.getByText("Girilen bilgilerde hata var.").count(), 0);
    await create.click();
    await page.locator("aside.frame-sidebar").getByRole("link", { name: "Özet" }).waitFor();
    const created = await standInCalls("POST", "/v1/shops");
    assert.equal(created.length, 2);
    assert.equal(created.at(-1).body.name, "Kuzey İletişim");
  });

  it("joins with a pasted code whose blanks go first, after a refusal that marked the code", async () => {
    const { page } = suite;
    await openFresh();
    await signIn(page, seedAccounts.newcomer, { waitForFrame: false });
    await page.getByRole("radio", { name: "Davet kodum var" }).click();
    const code = page.getByLabel("Davet kodu");
    await code.focus();
    await page.keyboard.insertText(` ${seedInvitations.staff.code.toLowerCase()} `);
    assert.equal(await code.inputValue(), seedInvitations.staff.code);

    await armFault({
      method: "POST",
      path: "/v1/invitations/accept",
      respond: { status: 400, code: "validation_failed", details: { field: "code" } },
    });
    await page.getByRole("button", { name: "Katıl" }).focus();
    await page.keyboard.press("Enter");
    await page.getByRole("alert").getByText("Girilen bilgilerde hata var.").waitFor();
    assert.ok((await invalid(code)) && (await isFocused(code)), "the refused code is not marked and focused");

    await code.fill("");
    await page.keyboard.insertText(
      `\t${seedInvitations.staff.code.slice(0, 4).toLowerCase()} ${seedInvitations.staff.code.slice(4)}\n`,
    );
    assert.equal(await code.inputValue(), seedInvitations.staff.code);
    assert.equal(await invalid(code), false);
    await page.getByRole("button", { name: "Katıl" }).click();
    await page.locator("aside.frame-sidebar").getByRole("link", { name: "Özet" }).waitFor();
    const joins = await standInCalls("POST", "/v1/invitations/accept");
    assert.deepEqual(
      joins.map((call) => call.body.code),
      [seedInvitations.staff.code, seedInvitations.staff.code],
    );
  });
});
