// @vitest-environment jsdom
import { readFileSync } from "node:fs";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installShellBridge } from "../../tests/unit/shellBridge";
import { downloadPageUrl, isAllowedExternalUrl, openExternal, privacyPageUrl } from "./links";

afterEach(() => {
  delete globalThis.isShell;
  delete globalThis.__SHELL_BRIDGE__;
  vi.restoreAllMocks();
});

// The shell's opener reads the same table (native/tests/context), so a link is
// judged the same in a browser as inside the program.
interface ScopeGroup {
  name: string;
  allowed?: string[];
  refused?: string[];
}
const scopeTable = JSON.parse(readFileSync(`${process.cwd()}/native/tests/context/url_scope_cases.json`, "utf8")) as {
  groups: ScopeGroup[];
};
const scopeCases = scopeTable.groups.flatMap((group) => [
  ...(group.allowed ?? []).map((url) => ({ group: group.name, url, allowed: true })),
  ...(group.refused ?? []).map((url) => ({ group: group.name, url, allowed: false })),
]);

describe("isAllowedExternalUrl", () => {
  it("reads the shared table, with cases of both kinds", () => {
    expect(scopeCases.filter((c) => c.allowed).length).toBeGreaterThanOrEqual(10);
    expect(scopeCases.filter((c) => !c.allowed).length).toBeGreaterThanOrEqual(40);
  });

  it.each(scopeCases)("$group: $url → $allowed", ({ url, allowed }) => {
    expect(isAllowedExternalUrl(url), url).toBe(allowed);
  });

  it("opens the program's own pages", () => {
    expect(isAllowedExternalUrl(privacyPageUrl)).toBe(true);
    expect(isAllowedExternalUrl(downloadPageUrl)).toBe(true);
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
    const shell = JSON.parse(readFileSync(`${process.cwd()}/native/shell.json`, "utf8"));
    const sites = await import("../domain/sites");
    expect(sites.makerSiteHost).toBe(shell.hosts.site);
    expect(sites.trackingSiteHost).toBe(shell.hosts.tracking);
    expect(sites.whatsAppHost).toBe(shell.hosts.whatsapp);
    expect(sites.eDevletImeiPage).toBe(`https://${shell.hosts.edevlet}/imei-sorgulama`);
  });
});
