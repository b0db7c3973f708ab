// The step forms at the counter's window sizes: the summary's save button stays in
// view wherever the form is scrolled, Ctrl+Enter saves, and the summary numbers its
// lines as the step cards are numbered.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { deviceSeed } from "../../../../tools/dev-api/routes/stock.mjs";
import { browserSuite, freshSignIn, screenshots, standInCalls, until } from "./support.mjs";

let site;
let page;
browserSuite({ ready: (suite) => ({ site, page } = suite) });

const SIZES = [
  { width: 1280, height: 800, shots: true },
  { width: 1366, height: 705, shots: true },
  { width: 1024, height: 640, shots: true },
];

const step = (id) => page.locator(`#${id}`);
const saveButton = () => page.locator(".ui-summary .ui-summary-action");

async function pickCustomer(stepId, name) {
  await step(stepId).getByPlaceholder("İsim veya telefonla ara").fill(name);
  await step(stepId).locator(".ct-result", { hasText: name }).first().click();
}

async function pickModel(stepId, name) {
  await step(stepId).getByPlaceholder("Model ara (ör. iPhone 13, S23, PS5)").fill(name);
  await step(stepId).locator(".md-picker-model", { hasText: name }).first().click();
}

/** Each form opened and filled far enough that every step shows its fields. */
const forms = [
  {
    name: "new-repair",
    path: "/repairs/new",
    heading: "Yeni servis kaydı",
    first: "step-customer",
    last: "step-terms",
    fill: async () => {
      await pickCustomer("step-customer", "Ilgaz Uçar");
      await pickModel("step-device", "iPhone 13");
      await step("step-terms").getByRole("textbox", { name: "Tahmini ücret (₺)" }).waitFor();
    },
  },
  {
    name: "sale",
    path: `/deals/sale/new?itemId=${deviceSeed.abroadSim100}`,
    heading: "Satış",
    first: "step-basket",
    last: "step-payment",
    fill: async () => {
      await step("step-payment").getByText("Tahsil edilecek").waitFor();
    },
  },
  {
    name: "device-purchase",
    path: "/deals/purchase/new",
    heading: "Cihaz al",
    first: "step-seller",
    last: "step-price",
    fill: async () => {
      await page.locator("#step-branch").getByRole("radio", { name: "Kadıköy" }).click();
      await pickCustomer("step-seller", "Ilgaz Uçar");
      await pickModel("step-device", "iPhone 6");
      await step("step-price").getByLabel("Alış fiyatı").fill("10.000");
    },
  },
  {
    name: "product-purchase",
    path: "/deals/purchase/products",
    heading: "Ürün al",
    first: "step-products",
    last: "step-payment",
    fill: async () => {
      await page.locator("#step-branch").getByRole("radio", { name: "Kadıköy" }).click();
      await step("step-products").getByRole("combobox").press("ArrowDown");
      await step("step-products").getByRole("combobox").press("Enter");
      await step("step-products").locator("tbody tr").first().waitFor();
    },
  },
];

/** Where the button stands and whether the page can scroll at all. */
async function saveButtonPlace() {
  const box = await saveButton().boundingBox();
  const view = await page.evaluate(() => ({
    width: window.innerWidth,
    height: window.innerHeight,
    scrollY: window.scrollY,
    scrollable: document.documentElement.scrollHeight > window.innerHeight + 40,
  }));
  const inView =
    box !== null && box.y >= 0 && box.x >= 0 && box.y + box.height <= view.height && box.x + box.width <= view.width;
  return { box, inView, ...view };
}

describe("step forms at the counter's window sizes", () => {
  for (const form of forms) {
    it(`keeps the save button of the ${form.name} in view from the first step to the end`, async () => {
      await page.setViewportSize({ width: 1280, height: 800 });
      await freshSignIn(page, site.url, seedAccounts.demo, form.path);
      await page.getByRole("heading", { name: form.heading }).waitFor();
      await form.fill();
      for (const size of SIZES) {
        await page.setViewportSize({ width: size.width, height: size.height });
        for (const where of [form.first, form.last]) {
          await page.evaluate(() => window.scrollTo(0, 0));
          if (where === form.last) {
            await page.evaluate((id) => document.getElementById(id).scrollIntoView({ block: "start" }), where);
            await page.mouse.move(size.width / 2, size.height / 2);
            await page.mouse.wheel(0, 5000);
            await until(
              () =>
                page.evaluate(() => window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 2),
              { what: "the end of the form" },
            );
          }
          const place = await saveButtonPlace();
          assert.ok(place.scrollable, `the ${form.name} at ${size.width}×${size.height} is long enough to scroll`);
          assert.ok(
            place.inView,
            `the save button at ${size.width}×${size.height} by ${where} (scrolled ${place.scrollY}) is in view: ${JSON.stringify(place.box)}`,
          );
        }
        if (size.shots && form.name !== "product-purchase") {
          await screenshots(page, `save-in-view-${form.name}-${size.width}x${size.height}`);
        }
      }
      await page.setViewportSize({ width: 1280, height: 800 });
    });
  }
});

describe("step form keys and numbers", () => {
  it("saves a sale on Ctrl+Enter from a field, once, and the sale opens at the top", async () => {
    await page.setViewportSize({ width: 1366, height: 705 });
    await freshSignIn(page, site.url, seedAccounts.demo, `/deals/sale/new?itemId=${deviceSeed.abroadSim100}`);
    await step("step-payment").getByText("Tahsil edilecek").waitFor();
    const field = step("step-buyer").getByPlaceholder("İsim veya telefonla ara");
    await field.focus();
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await until(() => page.evaluate(() => window.scrollY > 0), { what: "the form scrolled" });
    await field.press("Control+Enter");
    await page.waitForURL(/\/deals\/sale\/[0-9a-f-]{36}$/);
    const posts = await until(
      async () => {
        const found = await standInCalls("POST", `/v1/shops/${seedIds.teknoShop}/sales`);
        return found.length > 0 && found;
      },
      { what: "the sale in the stand-in's log" },
    );
    assert.equal(posts.length, 1);
    assert.deepEqual(
      posts[0].body.lines.map((line) => line.itemId),
      [deviceSeed.abroadSim100],
    );
    await until(() => page.evaluate(() => window.scrollY === 0), { what: "the new sale at the top" });
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it("numbers the summary's lines as the step cards, with the branch step unnumbered", async () => {
    for (const [path, heading] of [
      ["/deals/sale/new", "Satış"],
      ["/repairs/new", "Yeni servis kaydı"],
    ]) {
      await freshSignIn(page, site.url, seedAccounts.demo, path);
      await page.getByRole("heading", { name: heading }).waitFor();
      await page.locator("#step-branch").waitFor();
      const { cards, lines } = await page.evaluate(() => ({
        cards: [...document.querySelectorAll(".ui-step")].map((card) => ({
          title: card.querySelector(".ui-step-title").textContent,
          mark: card.querySelector(".ui-step-mark").textContent,
        })),
        lines: [...document.querySelectorAll(".ui-summary-line")].map((line) => ({
          label: line.querySelector(".ui-summary-label").textContent,
          mark: line.querySelector(".ui-step-mark").textContent,
        })),
      }));
      const cardNumbers = cards.map((card) => card.mark).filter((mark) => /^\d+$/.test(mark));
      assert.ok(cardNumbers.length >= 2, `${path}: cards to do are numbered: ${JSON.stringify(cards)}`);
      for (const line of lines) {
        const card = cards.find((c) => c.title === line.label);
        if (card) assert.equal(line.mark, card.mark, `${path}: the summary's ${line.label} reads as its card`);
        if (/^\d+$/.test(line.mark)) assert.ok(cardNumbers.includes(line.mark), `${path}: ${line.label} ${line.mark}`);
      }
      assert.equal(lines.find((line) => line.label === "Şube")?.mark, "", `${path}: the branch line has no number`);
    }
  });
});
