// The shop's workbook for its owner: six sheets (contacts, devices, purchases,
// sales, repairs, payments), amounts in lira as numbers, days as date cells. Sellers' national IDs
// only when asked for; repair passcodes never. Scoped by x-branch-id except for
// contacts, which are shop-wide. Other families' stores are read defensively.
import { requireShop } from "../lib/access.mjs";
import { istanbulDay, nowOf, recordsOf } from "../lib/clock.mjs";
import { apiError } from "../lib/http.mjs";
import { branchName, branchScope } from "../lib/scope.mjs";
import { repairContact, repairDevice, repairPaid } from "../lib/repairStore.mjs";
import { dateCell, writeWorkbook } from "../lib/xlsx.mjs";
import { deviceName } from "./stock.mjs";

export const SHEET_NAMES = ["Kişiler", "Cihazlar", "Alımlar", "Satışlar", "Servisler", "Ödemeler"];

const lira = (kurus) => (Number.isFinite(kurus) ? Math.round(kurus) / 100 : null);
const day = (instant) => {
  if (!instant) return null;
  const date = new Date(instant);
  return Number.isNaN(date.getTime()) ? null : dateCell(istanbulDay(date));
};
const newestFirst = (a, b) => String(b.createdAt ?? "").localeCompare(String(a.createdAt ?? ""));

const deviceCategoryLabels = {
  phone: "Telefon",
  tablet: "Tablet",
  laptop: "Laptop",
  desktop: "Masaüstü",
  smartwatch: "Akıllı saat",
  earbuds: "Kulaklık",
  smart_ring: "Akıllı yüzük",
  console: "Konsol",
  controller: "Oyun kolu",
  powerbank: "Powerbank",
  other: "Diğer",
};
const methodLabels = { cash: "Nakit", card: "Kart", transfer: "Havale/EFT" };
const ownershipLabels = { stock: "Stokta", sold: "Satıldı", customer: "Müşterinin" };
const categoryLabels = {
  expense: { rent: "Kira", salary: "Maaş", utilities: "Elektrik/Su/Doğalgaz", internet: "İnternet/Telefon", tax: "Vergi/Muhasebe", pos_fee: "Banka/POS komisyonu", shipping: "Kargo", food: "Yemek/Çay", cleaning: "Temizlik", other: "Diğer" },
  income: { line: "Hat/Operatör primi", bill_commission: "Fatura tahsilat komisyonu", imei_registration: "IMEI kayıt hizmeti", data_transfer: "Veri aktarma/Kurulum", scrap: "Hurda satışı", other: "Diğer" },
};
const repairStatusLabels = {
  received: "Teslim alındı",
  diagnosing: "Arıza tespiti",
  awaiting_approval: "Onay bekleniyor",
  awaiting_parts: "Parça bekleniyor",
  in_repair: "Tamirde",
  ready: "Hazır",
  delivered: "Teslim edildi",
  returned_unrepaired: "Tamirsiz iade",
};

/** A repair's device, customer and money, through the repairs family's store helpers. */
function repairFacts(state, repair) {
  try {
    return {
      device: repairDevice(state, repair).device ?? "",
      customer: repairContact(state, repair).name ?? "",
      paid: repairPaid(state, repair),
    };
  } catch {
    return { device: "", customer: "", paid: null };
  }
}

function moneyCategory(entry) {
  if (entry.category === "custom" && entry.customCategory) return entry.customCategory;
  return categoryLabels[entry.kind]?.[entry.category] ?? "Diğer";
}

function identifiersOf(item) {
  return recordsOf(item?.identifiers)
    .map((r) => (typeof r === "string" ? r : r?.value))
    .filter(Boolean)
    .join(", ");
}

function safeName(state, item) {
  try {
    return deviceName(state, item) ?? "";
  } catch {
    return item.customName ?? "";
  }
}

/** The workbook's sheets for one shop and branch scope. */
export function exportSheets(state, shop, branchIds, { nationalIds = false } = {}) {
  const inScope = (record) => record?.shopId === shop.id && (!record.branchId || branchIds.has(record.branchId));
  const contacts = state.contacts instanceof Map ? state.contacts : new Map(recordsOf(state.contacts).map((c) => [c.id, c]));
  const contactName = (id) => (id ? (contacts.get(id)?.name ?? "") : "");
  const balance = (id) => (state.balances instanceof Map ? (state.balances.get(id) ?? 0) : 0);
  const voidMark = (record) => (record.voidedAt ? "İptal edildi" : "");

  const people = recordsOf(state.contacts)
    .filter((c) => c.shopId === shop.id && !c.deleted)
    .sort((a, b) => String(a.name).localeCompare(String(b.name), "tr"))
    .map((c) => [c.name ?? "", c.phone ?? "", c.email ?? "", lira(balance(c.id)), day(c.createdAt)]);

  const devices = recordsOf(state.items)
    .filter((i) => inScope(i) && i.ownership !== "customer")
    .sort(newestFirst)
    .map((i) => [
      safeName(state, i),
      deviceCategoryLabels[i.category] ?? i.category ?? "",
      identifiersOf(i),
      branchName(shop, i.branchId),
      ownershipLabels[i.ownership] ?? "",
      lira(i.cost),
      lira(i.listPrice),
      day(i.createdAt),
    ]);

  const deals = recordsOf(state.deals).filter(inScope).sort(newestFirst);
  const lineText = (deal) => recordsOf(deal.lines).map((l) => (l.quantity > 1 ? `${l.label ?? ""} ×${l.quantity}` : (l.label ?? ""))).join(", ");
  const purchases = deals
    .filter((d) => d.kind === "purchase")
    .map((d) => [
      day(d.createdAt),
      branchName(shop, d.branchId),
      contactName(d.contactId) || (d.sellerName ?? ""),
      ...(nationalIds ? [d.nationalId ?? ""] : []),
      lineText(d),
      lira(d.total),
      lira(d.paid),
      voidMark(d),
    ]);
  const sales = deals
    .filter((d) => d.kind === "sale")
    .map((d) => [day(d.createdAt), branchName(shop, d.branchId), contactName(d.contactId) || (d.buyerName ?? ""), lineText(d), lira(d.total), lira(d.paid), voidMark(d)]);

  const repairs = recordsOf(state.repairs)
    .filter(inScope)
    .sort(newestFirst)
    .map((r) => {
      const facts = repairFacts(state, r);
      return [
        r.ticketNo ?? "",
        day(r.createdAt),
        branchName(shop, r.branchId),
        facts.customer || contactName(r.contactId),
        facts.device,
        repairStatusLabels[r.status] ?? r.status ?? "",
        lira(r.finalPrice ?? r.approvedPrice ?? r.estimate ?? null),
        lira(facts.paid),
      ];
    });

  const paymentRows = recordsOf(state.payments)
    .filter(inScope)
    .map((p) => ({
      createdAt: p.createdAt,
      row: [
        day(p.createdAt),
        branchName(shop, p.branchId),
        p.direction === "out" ? "Ödeme" : "Tahsilat",
        { account: "Cari hesap", repair: "Servis", sale: "Satış", purchase: "Alış" }[p.source] ?? "",
        contactName(p.contactId),
        lira(p.amount),
        methodLabels[p.method] ?? "",
        p.note ?? "",
        p.by ?? "",
        voidMark(p),
      ],
    }));
  const moneyRows = recordsOf(state.moneyEntries)
    .filter(inScope)
    .map((e) => ({
      createdAt: `${e.occurredOn}T${e.createdAt}`,
      row: [
        dateCell(e.occurredOn),
        branchName(shop, e.branchId),
        e.kind === "income" ? "Gelir" : "Gider",
        moneyCategory(e),
        "",
        lira(e.amount),
        methodLabels[e.method] ?? "",
        e.note ?? "",
        e.by ?? "",
        voidMark(e),
      ],
    }));
  const payments = [...paymentRows, ...moneyRows].sort(newestFirst).map((p) => p.row);

  return [
    { name: "Kişiler", rows: [["Ad Soyad", "Telefon", "E-posta", "Bakiye (₺)", "Kayıt tarihi"], ...people] },
    { name: "Cihazlar", rows: [["Cihaz", "Tür", "IMEI / Seri no", "Şube", "Durum", "Maliyet (₺)", "Etiket fiyatı (₺)", "Stoğa giriş"], ...devices] },
    {
      name: "Alımlar",
      rows: [["Tarih", "Şube", "Satıcı", ...(nationalIds ? ["Satıcı TC kimlik no"] : []), "Cihaz / ürün", "Tutar (₺)", "Ödenen (₺)", "Durum"], ...purchases],
    },
    { name: "Satışlar", rows: [["Tarih", "Şube", "Alıcı", "Cihaz / ürün", "Tutar (₺)", "Ödenen (₺)", "Durum"], ...sales] },
    { name: "Servisler", rows: [["Fiş no", "Tarih", "Şube", "Müşteri", "Cihaz", "Durum", "Ücret (₺)", "Ödenen (₺)"], ...repairs] },
    { name: "Ödemeler", rows: [["Tarih", "Şube", "Tür", "Kategori", "Kişi", "Tutar (₺)", "Ödeme şekli", "Not", "Giren", "Durum"], ...payments] },
  ];
}

const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Writes the bytes as the test settings say: delay, throughput, a stall, no length. */
async function sendFile(res, headers, bytes, name, config) {
  const closed = new Promise((resolve) => res.once("close", resolve));
  let gone = false;
  void closed.then(() => {
    gone = true;
  });
  const head = {
    ...headers,
    "content-type": "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "content-disposition": `attachment; filename="${name}"`,
    ...(config.exportNoLength ? {} : { "content-length": String(bytes.length) }),
  };
  if (config.exportDelayMs > 0) await Promise.race([wait(config.exportDelayMs), closed]);
  if (gone) return;
  res.writeHead(200, head);
  const stallAt = Number.isInteger(config.exportStallAfter) ? Math.min(config.exportStallAfter, bytes.length) : bytes.length;
  const rate = config.exportBytesPerSecond > 0 ? config.exportBytesPerSecond : 0;
  const chunk = rate ? Math.max(1, Math.round(rate / 20)) : 64 * 1024;
  for (let at = 0; at < stallAt && !gone; at += chunk) {
    res.write(bytes.subarray(at, Math.min(at + chunk, stallAt)));
    if (rate) await Promise.race([wait(50), closed]);
  }
  if (stallAt < bytes.length) {
    await closed; // a stalled download ends only when the client gives up
    return;
  }
  if (!gone) res.end();
}

export function exportRoutes(router, state) {
  router.add("GET", "/v1/shops/:shopId/export", ({ req, params, user, query }) => {
    const { shop, member } = requireShop(state, params, user, ["owner"]);
    const flag = query.get("nationalIds") ?? "0";
    if (flag !== "0" && flag !== "1") throw apiError(400, "validation_failed", { field: "nationalIds" });
    const scope = branchScope(req, shop, member);
    const bytes = writeWorkbook(exportSheets(state, shop, scope.ids, { nationalIds: flag === "1" }), {
      minBytes: Number(state.config.exportMinBytes) || 0,
    });
    const name = `tamrel-${nowOf(state).toISOString().slice(0, 10)}.xlsx`;
    const config = { ...state.config };
    return { stream: (res, headers) => sendFile(res, headers, bytes, name, config) };
  });
}
