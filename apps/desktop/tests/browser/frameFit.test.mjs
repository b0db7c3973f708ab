// How the signed-in frame fits common windows in Chromium: the sidebar shows every
// section at the usual laptop sizes and scrolls as one column where it cannot; the
// frame's own chrome stays out of a text selection; the onboarding card stays
// reachable in a short window. Zoom is emulated as the shell's page zoom does it:
// fewer CSS pixels, each drawn larger.
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { beforeEach, describe, it } from "node:test";
import { seedAccounts } from "../../../../tools/dev-api/lib/seedIds.mjs";
import { artifactsDir, browserSuite, freshSignIn, resetStandIn, signIn } from "./support.mjs";

const suite = browserSuite();
let cdp;

/** A window of `width`×`height` device pixels at the page zoom `zoom`. */
async function windowOf(page, { width, height, zoom }) {
  cdp ??= await page.context().newCDPSession(page);
  await cdp.send("Emulation.setDeviceMetricsOverride", {
    width: Math.round(width / zoom),
    height: Math.round(height / zoom),
    deviceScaleFactor: zoom,
    mobile: false,
  });
}

/** Light and dark screenshots of the emulated window (Playwright's own would reset the emulation). */
async function screenshotsAt(page, name) {
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const { data } = await cdp.send("Page.captureScreenshot", { format: "png" });
    await writeFile(join(artifactsDir, `${name}-${scheme}.png`), Buffer.from(data, "base64"));
  }
  await page.emulateMedia({ colorScheme: "light" });
}

/** Boxes of the sidebar's scrolling column, its sections and its foot, as the page lays them out now. */
function sidebarLayout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom };
    };
    const column = document.querySelector('[data-testid="sidebar-column"]');
    const nav = column.querySelector("nav");
    return {
      column: {
        ...box(column),
        scrollTop: column.scrollTop,
        scrollHeight: column.scrollHeight,
        clientHeight: column.clientHeight,
      },
      nav: { scrollHeight: nav.scrollHeight, clientHeight: nav.clientHeight },
      links: [...nav.querySelectorAll("a")].map((a) => ({ label: a.textContent, ...box(a) })),
      signOut: box([...column.querySelectorAll("button")].find((b) => b.textContent === "Çıkış yap")),
    };
  });
}

const inside = (inner, outer) => inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;

const sizes = [
  { name: "1280x800", width: 1280, height: 800, zoom: 1, whole: true },
  { name: "1366x705", width: 1366, height: 705, zoom: 1, whole: true },
  { name: "1024x640", width: 1024, height: 640, zoom: 1, whole: false },
  { name: "1366x705-150", width: 1366, height: 705, zoom: 1.5, whole: false },
];

describe("the sidebar", () => {
  it("shows every section where the window allows, else scrolls as one column", async () => {
    const { page, site } = suite;
    await freshSignIn(page, site.url);
    const labels = [
      "Özet",
      "Servis",
      "Stok",
      "Kişiler",
      "Gelir / gider",
      "Alış-satış kayıtları",
      "Cihaz modelleri",
      "Analiz",
      "Ayarlar",
    ];

    for (const size of sizes) {
      await page.evaluate((zoom) => localStorage.setItem("tamrel.zoom", String(zoom)), size.zoom);
      await windowOf(page, size);
      await page.reload();
      await page.getByRole("link", { name: "Ayarlar" }).waitFor();
      await page.evaluate(() => document.fonts.ready);
      const start = await sidebarLayout(page);
      assert.deepEqual(
        start.links.map((l) => l.label),
        labels,
        `${size.name}: the owner's sections in order`,
      );
      // The sections are never a scrolling sliver of their own: the list is as tall as its entries.
      assert.ok(
        start.nav.scrollHeight <= start.nav.clientHeight + 1,
        `${size.name}: the section list scrolls by itself`,
      );

      if (size.whole) {
        for (const link of [start.links[0], start.links.at(-1)]) {
          assert.ok(
            inside(link, start.column),
            `${size.name}: "${link.label}" is hidden (${JSON.stringify(link)} in ${JSON.stringify(start.column)})`,
          );
        }
        assert.equal(start.column.scrollTop, 0);
        assert.ok(inside(start.signOut, start.column), `${size.name}: the foot is cut off`);
      } else {
        assert.ok(
          start.column.scrollHeight > start.column.clientHeight,
          `${size.name}: expected the column to scroll: ${JSON.stringify(start.column)}`,
        );
        // Every section, and the foot below them, is reached by scrolling the one column.
        for (const label of [...labels, "Çıkış yap"]) {
          const target =
            label === "Çıkış yap"
              ? page.getByRole("button", { name: label })
              : page.getByRole("link", { name: label, exact: true });
          await target.evaluate((element) => element.scrollIntoView({ block: "nearest" }));
          const now = await sidebarLayout(page);
          const box = label === "Çıkış yap" ? now.signOut : now.links.find((l) => l.label === label);
          assert.ok(inside(box, now.column), `${size.name}: "${label}" cannot be scrolled into view`);
        }
        const end = await sidebarLayout(page);
        assert.ok(end.column.scrollTop > 0, `${size.name}: the column itself did not scroll`);
        await target0(page);
      }
      await screenshotsAt(page, `frame-sidebar-${size.name}`);
    }
    await windowOf(page, { width: 1280, height: 800, zoom: 1 });
  });
});

/** Back to the column's top, so the screenshot shows where the user starts. */
async function target0(page) {
  await page.getByTestId("sidebar-column").evaluate((column) => column.scrollTo(0, 0));
}

/** Drags the mouse across an element from its left to its right edge and answers what got selected. */
async function dragAcross(page, locator) {
  await page.evaluate(() => getSelection().removeAllRanges());
  const box = await locator.boundingBox();
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + 2, y);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, y + box.height, { steps: 4 });
  await page.mouse.move(box.x + box.width - 2, y + 2 * box.height, { steps: 4 });
  await page.mouse.up();
  return page.evaluate(() => getSelection().toString());
}

describe("selection", () => {
  beforeEach(async () => {
    await windowOf(suite.page, { width: 1280, height: 800, zoom: 1 });
  });

  it("leaves the frame's chrome out of a drag but keeps record texts selectable", async () => {
    const { page, site } = suite;
    await freshSignIn(page, site.url);
    const column = page.getByTestId("sidebar-column");
    for (const [what, locator] of [
      ["the sidebar", page.locator("nav")],
      ["the brand and history", column.locator(".frame-brand-row")],
      ["the page heading", page.getByRole("heading", { name: "Özet", level: 1 })],
    ]) {
      assert.equal(await dragAcross(page, locator), "", `${what} was selected`);
    }

    await page.goto(`${site.url}/contacts`);
    const heading = page.getByRole("heading", { level: 1 });
    await heading.waitFor();
    assert.equal(await dragAcross(page, heading), "", "the contacts heading was selected");
    const search = page.getByRole("searchbox").or(page.getByRole("textbox")).first();
    await search.fill("Ahmet Yılmaz");
    await search.selectText();
    assert.equal(
      await page.evaluate(() => {
        const field = document.activeElement;
        return field.value.slice(field.selectionStart, field.selectionEnd);
      }),
      "Ahmet Yılmaz",
      "a field's text is selectable",
    );
  });
});

describe("the onboarding card", () => {
  it("starts at the top of a short window and scrolls to its buttons", async () => {
    const { page, site } = suite;
    await resetStandIn();
    await page.goto(site.url);
    await page.evaluate(() => localStorage.clear());
    await windowOf(page, { width: 1280, height: 800, zoom: 1.5 });
    await page.goto(site.url);
    await signIn(page, seedAccounts.newcomer, { waitForFrame: false });
    const card = page.locator("form.auth-card");
    await page.getByRole("heading", { name: "İşletmenizi kuralım" }).waitFor();
    const layout = await card.evaluate((form) => ({
      top: form.getBoundingClientRect().top,
      height: form.getBoundingClientRect().height,
      window: innerHeight,
      page: document.scrollingElement.scrollHeight,
    }));
    assert.ok(layout.height > layout.window, "the card should be taller than this window");
    assert.ok(layout.top >= 0, `the card's head is above the window (${layout.top})`);
    assert.ok(layout.page > layout.window, "the page does not scroll");
    await screenshotsAt(page, "onboarding-short-window");
    const leave = page.getByRole("button", { name: "Çıkış yap" });
    const box = await leave.evaluate((button) => {
      button.scrollIntoView({ block: "nearest" });
      const r = button.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, scrolled: document.scrollingElement.scrollTop };
    });
    assert.ok(
      box.top >= 0 && box.bottom <= layout.window && box.scrolled > 0,
      `the last button cannot be scrolled into view: ${JSON.stringify(box)}`,
    );
    await page.getByLabel("İşletme adı").fill("Kısa Pencere GSM");
    await page.getByRole("button", { name: "İşletme oluştur" }).click();
    await page.getByRole("link", { name: "Ayarlar" }).waitFor();
    await windowOf(page, { width: 1280, height: 800, zoom: 1 });
  });
});
