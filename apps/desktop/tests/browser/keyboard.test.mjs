// The counter by keyboard and at a glance: every picker by the arrow keys, Ctrl+Enter
// in a dialog, screens that open at the top and Back to where a list was, selects
// that show their arrow, zero money without a sign, and empty lists that say how to start.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { deviceSeed } from "../../../../tools/dev-api/routes/stock.mjs";
import { browserSuite, callApi, freshSignIn, scaled, signIn, standInCalls, tokenOf, until } from "./support.mjs";

let site;
let page;
browserSuite({ ready: (suite) => ({ site, page } = suite) });

const step = (id) => page.locator(`#${id}`);
const scrollY = () => page.evaluate(() => window.scrollY);

/** The texts of the options of the listbox the box drives, and which one is highlighted. */
async function listboxState(box) {
  return box.evaluate((input) => {
    const list = document.getElementById(input.getAttribute("aria-controls") ?? "");
    if (!list || list.getAttribute("role") !== "listbox") return null;
    const options = [...list.querySelectorAll('[role="option"]')];
    const active = input.getAttribute("aria-activedescendant");
    return {
      names: options.map((o) => (o.firstElementChild ?? o).textContent.trim()),
      texts: options.map((o) => o.textContent),
      highlighted: options.findIndex((o) => o.getAttribute("aria-selected") === "true"),
      activeIsHighlighted: active === null || document.getElementById(active)?.getAttribute("aria-selected") === "true",
    };
  });
}

/** Arrows, Enter and Escape through one picker: returns the name of the option Enter picked. */
/**
 * Waits for the list that answers `text`: at least three options, each naming the text
 * when it is a word (the list of the box's earlier text may still show until the
 * search answers), and no change for a while.
 */
async function optionsFor(box, text, what) {
  const needle = text.length > 1 ? text.toLocaleLowerCase("tr") : "";
  let seen = "";
  let since = 0;
  await until(
    async () => {
      const texts = (await listboxState(box))?.texts ?? [];
      const key = texts.join("|");
      const answers = texts.length >= 3 && texts.every((t) => t.toLocaleLowerCase("tr").includes(needle));
      if (!answers || key !== seen) {
        seen = key;
        since = Date.now();
        return false;
      }
      return Date.now() - since >= scaled(600);
    },
    { what },
  );
}

async function drivePicker(box, text) {
  await box.fill(text);
  await optionsFor(box, text, `options for ${text}`);
  await box.press("ArrowDown");
  await box.press("ArrowDown");
  await box.press("ArrowDown");
  await box.press("ArrowUp");
  const state = await listboxState(box);
  assert.equal(state.highlighted, 1, "down three, up one: the second option");
  assert.ok(state.activeIsHighlighted, "the box names the highlighted option");
  // Escape empties the box and closes the list; typing opens it again.
  await box.press("Escape");
  assert.equal(await box.inputValue(), "");
  assert.equal(await listboxState(box), null, "Escape closes the list");
  await box.fill(text);
  await optionsFor(box, text, `options for ${text} again`);
  await box.press("ArrowDown");
  await box.press("ArrowDown");
  const chosen = (await listboxState(box)).names[1];
  await box.press("Enter");
  return chosen;
}

describe("pickers by keyboard", () => {
  it("customer and device model on the new repair, product on the product purchase: arrows, Enter, Escape", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo, "/repairs/new");
    const customerBox = step("step-customer").getByRole("searchbox", { name: "İsim veya telefonla ara" });
    const customer = await drivePicker(customerBox, "Abdullah");
    await step("step-customer").getByTestId("picked-customer").getByText(customer, { exact: true }).waitFor();

    const modelBox = step("step-device").getByRole("searchbox", { name: "Model ara (ör. iPhone 13, S23, PS5)" });
    const model = await drivePicker(modelBox, "iPhone");
    await until(async () => (await step("step-device").textContent()).includes(model), { what: `${model} chosen` });
    assert.equal(await modelBox.count(), 0, "the model is taken");
    // The new model dialog's type select shows its arrow.
    await freshSignIn(page, site.url, seedAccounts.demo, "/repairs/new", { reset: false });
    await step("step-customer").locator(".ct-result").first().click();
    await step("step-device").getByRole("button", { name: "Listede yok, ekle" }).click();
    const dialog = page.getByRole("dialog");
    const select = dialog.getByRole("combobox", { name: "Tür" });
    const look = await select.evaluate((el) => {
      const style = getComputedStyle(el);
      return { image: style.backgroundImage, right: parseFloat(style.paddingRight) };
    });
    assert.match(look.image, /^url\(/, "the select in the dialog shows its arrow");
    assert.ok(look.right >= 34, `room for the arrow: ${look.right}px`);
    await dialog.getByRole("button", { name: "Kapat" }).click();

    await page.goto(`${site.url}/deals/purchase/products`);
    await page.locator("#step-branch").getByRole("radio", { name: "Kadıköy" }).click();
    const productBox = step("step-products").getByRole("combobox", { name: "Ürün adı veya barkod" });
    const product = await drivePicker(productBox, "a");
    await step("step-products").locator("tbody tr", { hasText: product }).waitFor();
  });
});

describe("saving a dialog by keyboard", () => {
  it("Ctrl+Enter in the device edit's note saves the device once", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo, `/stock/devices/${deviceSeed.costly}`);
    await page.locator(".st-pane").getByRole("button", { name: "Düzenle" }).click();
    const dialog = page.getByRole("dialog", { name: "Düzenle" });
    const note = dialog.locator("textarea");
    await note.fill("Ekranda ince çizik");
    await note.press("Control+Enter");
    await dialog.waitFor({ state: "detached" });
    const patches = await until(
      async () => {
        const found = await standInCalls("PATCH", `/v1/shops/${seedIds.teknoShop}/items/:id`);
        return found.length > 0 && found;
      },
      { what: "the edit in the stand-in's log" },
    );
    assert.equal(patches.length, 1);
    assert.equal(patches[0].body.note, "Ekranda ince çizik");
  });
});

describe("where a screen opens", () => {
  it("a screen from the sidebar starts at the top and Back returns to the list where it was", async () => {
    await page.setViewportSize({ width: 1366, height: 705 });
    // Both screens seen once, so neither shows a loading frame that would hide the offset.
    await freshSignIn(page, site.url, seedAccounts.demo, "/deals/sale");
    await page.locator(".dl-row").nth(20).waitFor();
    await page.locator("aside.frame-sidebar").getByRole("link", { name: "Stok" }).click();
    await page.getByRole("heading", { name: "Stok" }).waitFor();
    await page.locator(".st-row").nth(20).waitFor();
    // Scrolled by the wheel, as a user does (a user's scroll ends the new screen's hold at the top).
    await page.mouse.move(800, 400);
    await until(
      async () => {
        await page.mouse.wheel(0, 300);
        return (await scrollY()) >= 900;
      },
      { what: "the stock list scrolled" },
    );
    // The wheel scrolls smoothly: the offset kept is where the scroll came to rest.
    let kept = -1;
    await until(
      async () => {
        const now = await scrollY();
        const resting = now === kept;
        kept = now;
        return resting;
      },
      { what: "the wheel's scroll at rest" },
    );

    await page.locator("aside.frame-sidebar").getByRole("link", { name: "Alış-satış kayıtları" }).click();
    await page.getByRole("heading", { name: "Alış / satış geçmişi" }).waitFor();
    await page.locator(".dl-row").nth(20).waitFor();
    await until(async () => (await scrollY()) === 0, { what: "the deals screen at the top" });

    await page.goBack();
    await page.waitForURL(/\/stock(\/devices)?$/);
    await until(async () => Math.abs((await scrollY()) - kept) <= 2, { what: `the stock list back at ${kept}` });
    await page.setViewportSize({ width: 1280, height: 800 });
  });
});

describe("controls that look finished", () => {
  it("a new shop's home writes zero money as ₺0 and its empty lists say how to start", async () => {
    await freshSignIn(page, site.url, seedAccounts.demo);
    const token = await tokenOf(seedAccounts.newcomer);
    const made = await callApi(token, "POST", "/v1/shops", { name: "Boş Dükkan", businessType: "phone" });
    assert.equal(made.status, 201);
    await page.getByRole("button", { name: "Çıkış yap" }).click();
    await signIn(page, seedAccounts.newcomer);
    const hero = page.locator(".home-hero-parts");
    await hero.getByText("Diğer gelirler").waitFor();
    const values = await hero.locator(".home-hero-part-value").allTextContents();
    assert.ok(values.length >= 4, JSON.stringify(values));
    assert.deepEqual([...new Set(values)], ["₺0"], "every zero reads ₺0, without + or −");

    for (const [link, text] of [
      ["Servis", "Henüz servis kaydı yok. + Yeni kayıt ile ilk kaydı açın."],
      ["Kişiler", "Henüz kişi yok. + Yeni kişi ile ilk müşterinizi ekleyin."],
      ["Stok", "Stokta cihaz yok. Cihaz al ile ilk cihazı stoğa ekleyin."],
      ["Alış-satış kayıtları", "Henüz satış yok. + Yeni satış ile ilk satışı kaydedin."],
    ]) {
      await page.locator("aside.frame-sidebar").getByRole("link", { name: link }).click();
      await page.getByText(text).waitFor();
      assert.equal(await page.getByText("soldan bir", { exact: false }).count(), 0, `${link}: nothing to pick`);
    }
    // With records the pane asks for a pick again.
    await page.getByRole("button", { name: "Çıkış yap" }).click();
    await signIn(page, seedAccounts.demo);
    await page.locator("aside.frame-sidebar").getByRole("link", { name: "Servis" }).click();
    await page.getByText("Ayrıntıları görmek için soldan bir kayıt seçin.").waitFor();
  });
});
