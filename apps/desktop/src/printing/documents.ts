// The two repair documents that go through the system print dialog: the
// 50 × 30 mm label and the A4 service form the customer signs. Both are whole
// HTML documents built as text; every record text is escaped on the way in.

import { longDateTime, promisedWindow, shortDate } from "../domain/dates";
import { formatMoney } from "../domain/money";
import { formatPhone } from "../domain/phone";
import { repairQrPayload, trackingLink } from "../domain/repairs";
import { accessoryLabel } from "../domain/vocabulary";
import { qrSvg } from "./qrSvg";
import type { PrintableRepair } from "./repairShape";
import { serviceFormTerms, serviceFormTexts as t } from "./texts";
import { faultSummary, repairFaultLabels } from "./zpl";

const HTML_ESCAPES: Record<string, string> = {
  "&": "&amp;",
  "<": "&lt;",
  ">": "&gt;",
  '"': "&quot;",
  "'": "&#39;",
};

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => HTML_ESCAPES[c]);
}

function htmlDocument(style: string, body: string): string {
  return `<!doctype html><html lang="tr"><head><meta charset="utf-8"><style>${style}</style></head><body>${body}</body></html>`;
}

export const labelStyle = `
@page { size: 50mm 30mm; margin: 0; }
* { box-sizing: border-box; margin: 0; }
html, body { width: 50mm; height: 30mm; }
body { font-family: -apple-system, Helvetica, Arial, sans-serif; color: #000; display: flex; flex-direction: row; gap: 2mm; padding: 1.5mm; overflow: hidden; }
.qr { width: 21mm; height: 21mm; flex-shrink: 0; align-self: center; }
.qr svg { display: block; width: 100%; height: 100%; }
.info { flex: 1 1 0; min-width: 0; display: flex; flex-direction: column; gap: 0.4mm; }
.top { display: flex; justify-content: space-between; align-items: baseline; gap: 1mm; }
.no { font-size: 13pt; font-weight: 800; }
.small { font-size: 6.5pt; white-space: nowrap; }
.line { font-size: 7.5pt; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.device { font-size: 7pt; line-height: 1.15; max-height: 2.3em; overflow: hidden; overflow-wrap: anywhere; display: -webkit-box; -webkit-box-orient: vertical; -webkit-line-clamp: 2; }
.shop { margin-top: auto; font-size: 6pt; color: #333; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
`;

export function repairLabelHtml(repair: PrintableRepair, shopName: string): string {
  const faults = faultSummary(repairFaultLabels(repair.faults));
  const body =
    `<div class="qr">${qrSvg(repairQrPayload(repair.id))}</div>` +
    `<div class="info">` +
    `<div class="top"><span class="no">#${repair.ticketNo}</span><span class="small">${escapeHtml(shortDate(repair.createdAt))}</span></div>` +
    `<div class="line"><b>${escapeHtml(repair.contact.name)}</b></div>` +
    `<div class="device">${escapeHtml(repair.device)}</div>` +
    (faults ? `<div class="line">${escapeHtml(faults)}</div>` : "") +
    `<div class="shop">${escapeHtml(shopName)}</div>` +
    `</div>`;
  return htmlDocument(labelStyle, body);
}

export const formStyle = `
@page { size: A4; margin: 15mm; }
* { box-sizing: border-box; margin: 0; }
body { font-family: -apple-system, Helvetica, Arial, sans-serif; color: #111; font-size: 10.5pt; line-height: 1.4; }
header { display: flex; justify-content: space-between; align-items: flex-start; border-bottom: 1.5pt solid #111; padding-bottom: 3mm; }
.title { font-size: 15pt; }
.muted { color: #555; font-size: 8.5pt; }
.no { font-size: 16pt; font-weight: 800; text-align: right; }
table { width: 100%; border-collapse: collapse; margin: 4mm 0; }
th { text-align: left; font-weight: 600; color: #444; width: 32mm; vertical-align: top; padding: 1.2mm 0; }
td { padding: 1.2mm 0; }
tr + tr th, tr + tr td { border-top: 0.5pt solid #ddd; }
.qr-row { display: flex; gap: 4mm; align-items: center; border-top: 0.5pt solid #bbb; padding-top: 3mm; }
.qr { width: 22mm; height: 22mm; flex-shrink: 0; }
.qr svg { display: block; width: 100%; height: 100%; }
.terms { margin-top: 4mm; padding-left: 0; font-size: 7.5pt; color: #333; }
.terms li { margin: 0.6mm 0 0.6mm 3.5mm; }
.sign { display: flex; gap: 10mm; margin-top: 8mm; }
.sign > div { flex: 1 1 0; border-top: 0.5pt solid #111; padding-top: 1.5mm; font-size: 8pt; color: #444; }
`;

export interface FormShop {
  name: string;
  branchName: string;
  pickupDays: number;
}

function identifierText({ kind, value }: { kind: string; value: string }): string {
  return `${kind === "imei" ? "IMEI" : "SN"} ${value}`;
}

function estimateText(repair: PrintableRepair): string {
  if (repair.estimate == null) return "";
  if (repair.estimateMax == null) return formatMoney(repair.estimate);
  return `${formatMoney(repair.estimate)} – ${formatMoney(repair.estimateMax)}`;
}

/** The rows of the form in order, each as label and value; empty values are left out. */
export function serviceFormRows(repair: PrintableRepair): [string, string][] {
  const phone = repair.contact.phone ? formatPhone(repair.contact.phone) : "";
  const rows: [string, string][] = [
    [t.customer, [repair.contact.name, phone].filter(Boolean).join(" · ")],
    [t.device, repair.device],
    [t.identifiers, repair.identifiers.map(identifierText).join(" · ")],
    [t.faults, repairFaultLabels(repair.faults).join(", ")],
    [t.note, repair.faultNote ?? ""],
    [t.accessories, repair.accessories.map(accessoryLabel).join(", ")],
    [t.damage, repair.preexistingDamage ?? ""],
    [t.estimate, estimateText(repair)],
    [
      t.promised,
      repair.promisedAt ? promisedWindow(repair.promisedAt, repair.promisedUntil, repair.promisedAllDay ?? false) : "",
    ],
  ];
  return rows.filter(([, value]) => value !== "");
}

export function serviceFormHtml(repair: PrintableRepair, shop: FormShop): string {
  const link = trackingLink(repair.trackCode);
  const rows = serviceFormRows(repair)
    .map(([label, value]) => `<tr><th>${escapeHtml(label)}</th><td>${escapeHtml(value)}</td></tr>`)
    .join("");
  const terms = serviceFormTerms(shop.pickupDays)
    .map((term) => `<li>${escapeHtml(term)}</li>`)
    .join("");
  const body =
    `<header><div><h1 class="title">${escapeHtml(shop.name)}</h1>` +
    (shop.branchName ? `<div class="muted">${escapeHtml(shop.branchName)}</div>` : "") +
    `</div><div><div class="no">${t.ticket} #${repair.ticketNo}</div>` +
    `<div class="muted">${escapeHtml(longDateTime(repair.createdAt))}</div></div></header>` +
    `<table><tbody>${rows}</tbody></table>` +
    `<div class="qr-row"><div class="qr">${qrSvg(link)}</div>` +
    `<div><p>${escapeHtml(t.trackQr)}</p><p class="muted">${escapeHtml(link)}</p></div></div>` +
    `<ol class="terms">${terms}</ol>` +
    `<div class="sign"><div>${escapeHtml(t.customerSignature)}</div><div>${escapeHtml(t.receivedBy)}</div></div>`;
  return htmlDocument(formStyle, body);
}

const PRINT_ROOT = "print-root";
const PRINT_STYLE = "print-style";

/**
 * Shows a document to the system print dialog without leaving the screen: its
 * body goes into a root that only paper shows, and its style applies only to paper.
 * On paper the root takes no box of its own, so a document that lays out `body`
 * (the label's row of QR and text) still gets its layout.
 */
export function printHtml(html: string): void {
  const parsed = new DOMParser().parseFromString(html, "text/html");
  document.getElementById(PRINT_ROOT)?.remove();
  document.getElementById(PRINT_STYLE)?.remove();

  const root = document.createElement("div");
  root.id = PRINT_ROOT;
  root.append(...Array.from(parsed.body.childNodes).map((node) => document.importNode(node, true)));

  const styles = Array.from(parsed.querySelectorAll("style"), (style) => style.textContent ?? "").join("\n");
  const style = document.createElement("style");
  style.id = PRINT_STYLE;
  style.textContent =
    `@media screen { #${PRINT_ROOT} { display: none; } }\n` +
    `@media print {\n` +
    `body > :not(#${PRINT_ROOT}) { display: none !important; }\n` +
    `html, body { background: #fff !important; color: #000; }\n` +
    `#${PRINT_ROOT} { display: contents; }\n` +
    `${styles}\n}`;

  document.head.append(style);
  document.body.append(root);
  window.print();
}
