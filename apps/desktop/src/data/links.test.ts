import { afterEach, describe, expect, it, vi } from "vitest";
import { installShellBridge } from "../../tests/unit/shellBridge";
import { downloadPageUrl, isAllowedExternalUrl, openExternal, privacyPageUrl } from "./links";

afterEach(() => {
  delete globalThis.isShell;
  delete globalThis.__SHELL_BRIDGE__;
  vi.restoreAllMocks();
});

// The same cases as the shell opener's own scope test: a link must be judged the
// same in a browser as inside the program.
describe("isAllowedExternalUrl", () => {
  it.each([
    privacyPageUrl,
    downloadPageUrl,
    "https://tamrel.app",
    "HTTPS://TAMREL.APP/indir/",
    "https://tamrel.app:443/indir/",
    "https://takip.tamrel.app/Ab3dE9",
    "https://wa.me/905321234567",
    "https://wa.me/905321234567?text=%231042%20numaral%C4%B1%20servis",
    "mailto:destek@tamrel.app",
    "MAILTO:destek@tamrel.app?subject=Merhaba",
    "https://www.turkiye.gov.tr/imei-sorgulama",
    "https://www.turkiye.gov.tr/imei%2Dsorgulama",
    "https://www.turkiye.gov.tr/x/../imei-sorgulama",
    "https://WWW.Turkiye.GOV.tr/imei-sorgulama",
  ])("opens %s", (url) => {
    expect(isAllowedExternalUrl(url)).toBe(true);
  });

  it.each([
    "https://www.turkiye.gov.tr/",
    "https://www.turkiye.gov.tr/imei-sorgulama/",
    "https://www.turkiye.gov.tr/imei-sorgulamax",
    "https://www.turkiye.gov.tr/imei-sorgulama?x=1",
    "https://www.turkiye.gov.tr/imei-sorgulama#top",
    "https://www.turkiye.gov.tr/IMEI-SORGULAMA",
    "https://www.turkiye.gov.tr/imei-sorgulama%2F..",
    "https://turkiye.gov.tr/imei-sorgulama",
    "http://www.turkiye.gov.tr/imei-sorgulama",
    "tel:+905321234567",
    "http://tamrel.app/",
    "http://wa.me/905321234567",
    "file:///etc/passwd",
    "javascript:alert(1)",
    "https://wa.me:8443/905321234567",
    "https://wa.me:80/",
    "https://wa.me:x/",
    "https://wa.me.evil.com/",
    "https://evil-wa.me/",
    "https://evilwa.me/",
    "https://wa.me./",
    "https://wa%2Eme/",
    "https://tamrel.app.evil.com/",
    "https://xtakip.tamrel.app/",
    "https://api.tamrel.app/",
    "https://ŵa.me/",
    "https://wa.me@evil.com/",
    "https://wa.me:443@evil.com/",
    "https://user:pass@wa.me/",
    "https://evil.com/?x=https://wa.me/",
    "https://evil.com#https://wa.me/",
    "https://wa.me\\@evil.com/",
    "https://evil.com\\wa.me/",
    "https://wa.me /",
    "https://wa.me/\n",
    " https://wa.me/",
    "https:wa.me/",
    "//wa.me/",
    "https://wa.me/%",
    "https://wa.me/%zz",
    "",
  ])("refuses %j", (url) => {
    expect(isAllowedExternalUrl(url)).toBe(false);
  });
});

describe("openExternal", () => {
  it("in a browser opens a new tab without an opener", () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    openExternal("https://wa.me/905321112233");
    expect(open).toHaveBeenCalledWith("https://wa.me/905321112233", "_blank", "noopener");
  });

  it("inside the shell hands the link to the opener and ignores a refusal", async () => {
    const invoke = vi.fn(async () => {
      throw "not allowed";
    });
    installShellBridge(invoke);
    const open = vi.spyOn(window, "open");
    openExternal(privacyPageUrl);
    await Promise.resolve();
    expect(invoke).toHaveBeenCalledWith("plugin:opener|open_url", { url: privacyPageUrl }, undefined);
    expect(open).not.toHaveBeenCalled();
  });

  it("opens nothing for a link outside the list, in either place", () => {
    const open = vi.spyOn(window, "open");
    openExternal("tel:+905321112233");
    expect(open).not.toHaveBeenCalled();
  });
});

describe("hosts shared with the shell", () => {
  it("names the same sites as the shell's configuration", async () => {
    const { readFileSync } = await import("node:fs");
    const shell = JSON.parse(readFileSync(`${process.cwd()}/native/shell.json`, "utf8"));
    const sites = await import("../domain/sites");
    expect(sites.makerSiteHost).toBe(shell.hosts.site);
    expect(sites.trackingSiteHost).toBe(shell.hosts.tracking);
    expect(sites.whatsAppHost).toBe(shell.hosts.whatsapp);
    expect(sites.eDevletImeiPage).toBe(`https://${shell.hosts.edevlet}/imei-sorgulama`);
  });
});
