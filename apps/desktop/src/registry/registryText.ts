// Reading the registry's answers for people: IMEIs in groups of four, and a short
// model line out of e-Devlet's labelled model text.

/** "356938035643809" → "3569 3803 5643 809". */
export function imeiGroups(imei: string): string {
  return imei.replace(/(\d{4})(?=\d)/g, "$1 ");
}

const DASHES_ONLY = /^[\s\-–—]*$/;
const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/**
 * The value after `label:` in a labelled text: up to ", ", the next label (letters
 * and blanks before a colon) or the end; none when absent, empty or only dashes.
 */
export function registryLabelValue(text: string, label: string): string | null {
  const found = new RegExp(`${escapeRegExp(label)}:\\s*(.*?)(?=,\\s|[A-Za-zÇĞİÖŞÜçğıöşü ]+:|$)`, "s").exec(text);
  if (!found) return null;
  const value = found[1].trim();
  return DASHES_ONLY.test(value) ? null : value;
}

const simplified = (text: string) => text.toLocaleLowerCase("tr").replace(/[^a-z0-9ğüşöçı]/g, "");

/** "Marka: Acme, Pazar Adı: Nova 5" → "Acme · Nova 5"; none when nothing readable. */
export function registryModelLine(model: string | null | undefined): string | null {
  const text = (model ?? "").trim();
  if (DASHES_ONLY.test(text)) return null;
  const market = registryLabelValue(text, "Pazar Adı") ?? registryLabelValue(text, "Pazar Adi");
  const brand = registryLabelValue(text, "Marka");
  if (market) {
    return brand && !simplified(market).includes(simplified(brand)) ? `${brand} · ${market}` : market;
  }
  const info = registryLabelValue(text, "Model Bilgileri");
  if (info) return brand ? `${brand} · ${info}` : info;
  return text.includes(":") ? null : text;
}
