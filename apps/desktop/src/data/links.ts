// Outside links: the one list of what the program may open, checked the same way in
// a browser as the shell's opener checks it, and the opener itself.
import { eDevletImeiPage, makerSiteHost, trackingSiteHost, whatsAppHost } from "../domain/sites";
import { invokeCommand, isShell } from "./bridge";

export { eDevletImeiPage, makerSiteHost, trackingSiteHost, whatsAppHost };

export const makerSite = `https://${makerSiteHost}`;
export const privacyPageUrl = `${makerSite}/gizlilik/`;
export const downloadPageUrl = `${makerSite}/indir/`;

/** Hosts of which any https page may be opened. */
const openHosts = [makerSiteHost, trackingSiteHost, whatsAppHost];

/** %XX escapes of unreserved characters name the same page as the characters themselves. */
function decodeUnreserved(path: string): string {
  return path.replace(/%([0-9A-Fa-f]{2})/g, (escape, hex: string) => {
    const char = String.fromCharCode(parseInt(hex, 16));
    return /[A-Za-z0-9\-._~]/.test(char) ? char : escape.toUpperCase();
  });
}

/**
 * Whether `url` is one the program may open: a page of the maker's site, of the
 * tracking site or of WhatsApp's click-to-chat, a mailto: link, or the e-Devlet
 * IMEI query page exactly. Anything odd (user info, another port, look-alike hosts,
 * blanks, backslashes) is refused rather than guessed at.
 */
export function isAllowedExternalUrl(url: unknown): url is string {
  if (typeof url !== "string" || url.length === 0 || url.length > 8192) return false;
  // eslint-disable-next-line no-control-regex -- control characters are what this refuses
  if (/[\s\\\u0000-\u001f\u007f]/.test(url) || /%(?![0-9A-Fa-f]{2})/.test(url)) return false;
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  if (parsed.protocol === "mailto:") return /^mailto:/i.test(url);
  if (parsed.protocol !== "https:" || parsed.username !== "" || parsed.password !== "" || parsed.port !== "") {
    return false;
  }
  // The host as written: no user info, no escapes (wa%2Eme), nothing the parser had to repair.
  if (!/^https:\/\/[^/?#@%]+([/?#]|$)/i.test(url)) return false;
  if (openHosts.includes(parsed.hostname)) return true;
  const eDevlet = new URL(eDevletImeiPage);
  return (
    parsed.hostname === eDevlet.hostname &&
    decodeUnreserved(parsed.pathname) === eDevlet.pathname &&
    // The parser drops an empty "?" or "#"; the shell's opener does not.
    !/[?#]/.test(url)
  );
}

/** Opens an outside link in the system browser (shell) or a new tab (browser). */
export function openExternal(url: string): void {
  if (!isAllowedExternalUrl(url)) return;
  if (isShell()) {
    // A refusal by the shell's opener is deliberate; there is nothing to show.
    invokeCommand("plugin:opener|open_url", { url }).catch(() => {});
    return;
  }
  window.open(url, "_blank", "noopener");
}
