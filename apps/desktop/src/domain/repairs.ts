// Repair rules shared by the list, the detail, the labels and the home screen.

import { istanbulDay } from "./dates";
import { isRepairStatus, type RepairStatus } from "./vocabulary";
import { trackingSiteHost } from "./sites";

// Repair QR payload ------------------------------------------------------------

const QR_PREFIX = "TAMREL:R:";

export function repairQrPayload(repairId: string): string {
  return QR_PREFIX + repairId;
}

// A scanner set to a US layout on a Turkish-layout computer types "Ş" for ":"
// and "*" for "-", and may add slashes; letter case is not to be trusted either.
const SCANNED_QR = /^(?:tamrel[:şŞ]\/{0,2})?r[:şŞ]([0-9a-f*-]{36})\/?$/i;
const CANONICAL_UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

/** The repair id in a scanned or typed QR text, or null. */
export function parseRepairQr(text: string | null | undefined): string | null {
  if (typeof text !== "string") return null;
  const match = SCANNED_QR.exec(text.trim());
  if (!match) return null;
  const id = match[1].replace(/\*/g, "-").toLowerCase();
  return CANONICAL_UUID.test(id) ? id : null;
}

// Price and due state ----------------------------------------------------------

export interface PricedRepair {
  finalPrice?: number | null;
  approvedPrice?: number | null;
  estimate?: number | null;
}

/** The final price, else the approved one, else the estimate (0 counts as present). */
export function repairPrice(repair: PricedRepair): number | null {
  return repair.finalPrice ?? repair.approvedPrice ?? repair.estimate ?? null;
}

export interface PromisedRepair {
  deliveredAt?: string | null;
  promisedAt?: string | null;
  promisedUntil?: string | null;
  promisedAllDay?: boolean | null;
}

/**
 * A timed promise is late once its instant has passed; an all-day promise only
 * once its Istanbul day is over, so a repair promised for today is never late today.
 */
export function isOverdue(repair: PromisedRepair, now: Date = new Date()): boolean {
  if (repair.deliveredAt) return false;
  const promised = repair.promisedUntil || repair.promisedAt;
  if (!promised) return false;
  const promisedMs = Date.parse(promised);
  if (Number.isNaN(promisedMs)) return false;
  if (repair.promisedAllDay === false) return promisedMs < now.getTime();
  return istanbulDay(promisedMs) < istanbulDay(now);
}

// Tracking link --------------------------------------------------------------------

/** The service's tracking site; the shell's opener admits any page under it. */
export const TRACKING_SITE = `https://${trackingSiteHost}`;

/** The customer's tracking address for a repair's track code. */
export function trackingLink(trackCode: string, base: string = TRACKING_SITE): string {
  return `${base.replace(/\/+$/, "")}/${encodeURIComponent(trackCode)}`;
}

// Customer messages -------------------------------------------------------------------

export interface CustomerMessageFields {
  name: string;
  device: string;
  ticketNo: string | number;
  shop: string;
  /** Already written with formatMoney. */
  price?: string;
  /** Already written with promisedWindow. */
  promised?: string;
  warrantyDays?: number;
  pickupDays?: number;
  /** A trackingLink. */
  track?: string;
}

function given<T>(value: T | null | undefined | "" | 0): value is T {
  return value !== undefined && value !== null && value !== "" && value !== 0;
}

function statusSentences(status: RepairStatus, f: CustomerMessageFields): (string | null)[] {
  switch (status) {
    case "received":
      return [`${f.device} cihazınızı teslim aldık.`, given(f.promised) ? `Tahmini teslim: ${f.promised}.` : null];
    case "diagnosing":
      return [`${f.device} cihazınızı incelemeye aldık, sonucu size bildireceğiz.`];
    case "awaiting_approval":
      return [
        `${f.device} cihazınızı inceledik.`,
        given(f.price) ? `Tamir ücreti ${f.price}.` : null,
        "Onaylıyor musunuz?",
      ];
    case "awaiting_parts":
      return [`${f.device} için parça siparişi verdik, parça gelince haber vereceğiz.`];
    case "in_repair":
      return [`${f.device} cihazınızın tamirine başladık.`];
    case "ready":
      return [
        `${f.device} cihazınız hazır.`,
        given(f.price)
          ? `${f.price} ödeyerek mağazamızdan teslim alabilirsiniz.`
          : "Mağazamızdan teslim alabilirsiniz.",
        given(f.pickupDays)
          ? `${f.pickupDays} gün içinde teslim alınmayan cihazlardan mağazamız sorumlu değildir.`
          : null,
      ];
    case "delivered":
      return [
        `${f.device} cihazınızı teslim ettik.`,
        given(f.warrantyDays) ? `Tamir ${f.warrantyDays} gün garantilidir.` : null,
        "Bizi tercih ettiğiniz için teşekkürler!",
      ];
    case "returned_unrepaired":
      return [`${f.device} cihazınızı teslim alabilirsiniz (tamir yapılmadı).`];
  }
}

/** The Turkish message to a repair's customer for a status, or null for an unknown status. */
export function customerMessage(status: string, fields: CustomerMessageFields): string | null {
  if (!isRepairStatus(status)) return null;
  const parts = [
    `Merhaba ${fields.name},`,
    ...statusSentences(status, fields),
    `Fiş no: #${fields.ticketNo}.`,
    given(fields.track) ? `Durumu buradan takip edebilirsiniz: ${fields.track}` : null,
    `– ${fields.shop}`,
  ];
  return parts.filter((part): part is string => given(part)).join(" ");
}
