import { afterEach, describe, expect, it, vi } from "vitest";
import type { ShellBridge } from "./bridge";
import { downloadPageUrl, isAllowedExternalUrl, openExternal, privacyPageUrl } from "./links";

afterEach(() => {
  delete globalThis.isShell;
  delete globalThis.__SHELL_BRIDGE__;
  vi.restoreAllMocks();
});

describe("isAllowedExternalUrl", () => {
  it.each([
    privacyPageUrl,
    downloadPageUrl,
    "https://takip.tamrel.com.tr/r/AB12CD",
    "https://wa.me/905321112233",
    "https://wa.me/905321112233?text=Cihaz%C4%B1n%C4%B1z%20haz%C4%B1r",
    "https://WA.ME/905321112233",
    "mailto:destek@tamrel.com.tr",
    "https://www.turkiye.gov.tr/imei-sorgulama",
  ])("opens %s", (url) => {
    expect(isAllowedExternalUrl(url)).toBe(true);
  });

  it.each([
    "tel:+905321112233",
    "http://wa.me/905321112233",
    "https://wa.me.evil.example/x",
    "https://evil-wa.me/x",
    "https://wa.me@evil.example/",
    "https://user:pw@wa.me/",
    "https://evil.example/?next=https://wa.me/",
    "https://wa.me:8443/x",
    "https://www.turkiye.gov.tr/imei-sorgulama/../baska",
    "https://www.turkiye.gov.tr/imei-sorgulama?x=1",
    "https://www.turkiye.gov.tr/baska-sayfa",
    "https://www.turkiye.gov.tr/imei-sorgulamax",
    "https://wa.me\\@evil.example/",
    " https://wa.me/1",
    "javascript:alert(1)",
    "file:///etc/passwd",
    "",
    "not a url",
  ])("refuses %s", (url) => {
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
    globalThis.isShell = true;
    globalThis.__SHELL_BRIDGE__ = { invoke, transformCallback: () => 0, unregisterCallback: () => {} } as ShellBridge;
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
