// IMEI registry checks: the page records each finished e-Devlet lookup here; the
// API classifies its status text and keeps it, so a purchase can name the checks
// behind it (queryId) and a device reported stolen is never bought.
import { randomUUID } from "node:crypto";
import { requireShop, visibleBranches } from "../lib/access.mjs";
import { apiError } from "../lib/http.mjs";
import { isValidImei } from "./stock.mjs";

const REGISTRY_TEXTS = {
  registered: [
    "IMEI NUMARASI KAYITLI",
    "ITHALAT YOLUYLA KAYDEDILEN IMEI",
    "IMALAT YOLUYLA KAYDEDILEN IMEI",
    "YOLCU BERABERINDE KAYDEDILEN CIHAZ",
  ],
  unregistered: ["KAYITDISI OLDUGU TESPIT EDILEN IMEI", "KAYIT BULUNAMADI", "IMEI NUMARASI KAYITLI DEGIL"],
  stolen: ["CALINTI IMEI", "KAYIP IMEI", "CALINTI OLARAK IHBAR EDILEN IMEI", "KAYIP OLARAK IHBAR EDILEN IMEI"],
};

export function classifyRegistryStatus(text) {
  const normal = String(text)
    .normalize("NFKD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/ı/g, "i")
    .toUpperCase()
    .trim()
    .replace(/\s+/g, " ");
  for (const [result, texts] of Object.entries(REGISTRY_TEXTS)) if (texts.includes(normal)) return result;
  return null;
}

function optionalText(value, field, max) {
  if (value === undefined || value === null) return null;
  if (typeof value !== "string") throw apiError(400, "validation_failed", { field });
  const text = value.trim();
  if ([...text].length > max) throw apiError(400, "validation_failed", { field });
  return text === "" ? null : text;
}

function checkBody(body) {
  if (typeof body?.imei !== "string" || body.imei.length > 32) throw apiError(400, "validation_failed", { field: "imei" });
  const imei = body.imei.replace(/\D/g, "");
  if (!isValidImei(imei)) throw apiError(400, "validation_failed", { field: "imei" });
  const statusText = typeof body.statusText === "string" ? body.statusText.trim() : "";
  if (statusText === "" || [...statusText].length > 2000) throw apiError(400, "validation_failed", { field: "statusText" });
  return {
    imei,
    statusText,
    model: optionalText(body.model, "model", 2000),
    source: optionalText(body.source, "source", 500),
    providerDate: optionalText(body.providerDate, "providerDate", 32),
  };
}

/** A check recorded in this shop, by its id. */
export function imeiCheckOf(state, shopId, queryId) {
  return state.imeiChecks?.find((check) => check.shopId === shopId && check.id === queryId) ?? null;
}

/** The latest recorded check of an IMEI in a shop. */
export function latestImeiCheck(state, shopId, imei) {
  return state.imeiChecks?.findLast((check) => check.shopId === shopId && check.imei === imei) ?? null;
}

export function seedRegistry(state) {
  state.imeiChecks = [];
}

export function registryRoutes(router, state) {
  router.add("POST", "/v1/shops/:shopId/imei-checks", ({ params, user, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const branch = visibleBranches(shop, member).find((b) => b.id === body?.branchId);
    if (!branch || branch.locked) throw apiError(400, "validation_failed", { field: "branchId" });
    const fields = checkBody(body);
    const check = {
      id: randomUUID(),
      shopId: shop.id,
      branchId: branch.id,
      ...fields,
      result: classifyRegistryStatus(fields.statusText),
      checkedAt: new Date().toISOString(),
      userId: user.id,
    };
    state.imeiChecks.push(check);
    return {
      status: 201,
      body: { result: check.result, statusText: check.statusText, model: check.model, checkedAt: check.checkedAt, queryId: check.id },
    };
  });
}
