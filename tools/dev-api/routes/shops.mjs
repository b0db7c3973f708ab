// Shops and their branches: onboarding's create, the shop answer, and the owner's changes.
import { randomUUID } from "node:crypto";
import { modulesOf, requireShop, shopAnswer } from "../lib/access.mjs";
import { apiError, boundedText, requireId } from "../lib/http.mjs";
import { normalizePhone } from "../lib/phone.mjs";

const BUSINESS_TYPES = ["phone", "computer", "both"];

function intInRange(value, field, min, max) {
  if (!Number.isInteger(value) || value < min || value > max) throw apiError(400, "validation_failed", { field });
  return value;
}

/** An edit body's nullable text: blank clears it; `clean` answers the stored form or null to refuse. */
function nullableText(value, field, max, clean = (text) => text) {
  if (value === null || (typeof value === "string" && value.trim() === "")) return null;
  if (typeof value !== "string") throw apiError(400, "validation_failed", { field });
  const text = value.trim();
  const stored = [...text].length > max ? null : clean(text);
  if (stored === null) throw apiError(400, "validation_failed", { field });
  return stored;
}

function findBranch(shop, params) {
  const branchId = requireId(params.branchId);
  const branch = shop.branches.find((b) => b.id === branchId);
  if (!branch) throw apiError(404, "not_found");
  return branch;
}

export function shopRoutes(router, state) {
  router.add("POST", "/v1/shops", ({ user, body }) => {
    const name = boundedText(body?.name, "name", 80);
    if (!BUSINESS_TYPES.includes(body?.businessType)) throw apiError(400, "validation_failed", { field: "businessType" });
    const branchName = body?.branchName === undefined ? "Merkez" : boundedText(body.branchName, "branchName", 80);
    const modules = body?.modules === undefined ? ["repairs", "devices", "products"] : modulesOf(body.modules);
    const shop = {
      id: randomUUID(),
      name,
      businessType: body.businessType,
      modules,
      pickupDays: 30,
      repairWarrantyDays: 90,
      deleted: false,
      branches: [{ id: randomUUID(), name: branchName, phone: null, address: null, closed: false, locked: false }],
    };
    state.shops.set(shop.id, shop);
    const member = { id: randomUUID(), shopId: shop.id, userId: user.id, role: "owner", branchIds: [] };
    state.members.push(member);
    return { status: 201, body: shopAnswer(shop, member) };
  });

  router.add("GET", "/v1/shops/:shopId", ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user);
    return { body: shopAnswer(shop, member) };
  });

  router.add("PATCH", "/v1/shops/:shopId", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user, ["owner"]);
    const changes = {};
    if (body?.repairWarrantyDays !== undefined) changes.repairWarrantyDays = intInRange(body.repairWarrantyDays, "repairWarrantyDays", 0, 730);
    if (body?.pickupDays !== undefined) changes.pickupDays = intInRange(body.pickupDays, "pickupDays", 1, 365);
    if (body?.modules !== undefined) changes.modules = modulesOf(body.modules);
    if (Object.keys(changes).length === 0) throw apiError(400, "validation_failed", { reason: "nothing to update" });
    Object.assign(shop, changes);
    return { body: shopAnswer(shop, member) };
  });

  router.add("POST", "/v1/shops/:shopId/branches", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user, ["owner"]);
    const name = boundedText(body?.name, "name", 80);
    shop.branches.push({ id: randomUUID(), name, phone: null, address: null, closed: false, locked: false });
    return { status: 201, body: shopAnswer(shop, member) };
  });

  router.add("PATCH", "/v1/shops/:shopId/branches/:branchId", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user, ["owner"]);
    const branch = findBranch(shop, params);
    const next = {};
    if (body?.name !== undefined) next.name = boundedText(body.name, "name", 80);
    if (body?.phone !== undefined) next.phone = nullableText(body.phone, "phone", 40, normalizePhone);
    if (body?.address !== undefined) next.address = nullableText(body.address, "address", 200);
    Object.assign(branch, next);
    return { body: shopAnswer(shop, member) };
  });

  router.add("POST", "/v1/shops/:shopId/branches/:branchId/close", ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user, ["owner"]);
    const branch = findBranch(shop, params);
    if (!branch.closed && shop.branches.filter((b) => !b.closed).length <= 1) throw apiError(409, "last_branch");
    branch.closed = true;
    branch.locked = true;
    return { body: shopAnswer(shop, member) };
  });

  router.add("POST", "/v1/shops/:shopId/branches/:branchId/reopen", ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user, ["owner"]);
    const branch = findBranch(shop, params);
    branch.closed = false;
    branch.locked = false;
    return { body: shopAnswer(shop, member) };
  });
}
