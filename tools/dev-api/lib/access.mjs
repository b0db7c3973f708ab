// Who may see what: memberships, visible branches and the shop answer.
import { apiError, requireId } from "./http.mjs";

export const BUSINESS_MODULES = ["repairs", "devices", "products"];

export function membershipOf(state, shopId, userId) {
  return state.members.find((m) => m.shopId === shopId && m.userId === userId);
}

/** The live shop of the path and the caller's membership in it, refusing roles not listed. */
export function requireShop(state, params, user, roles = ["owner", "manager", "staff"]) {
  const shopId = requireId(params.shopId);
  const shop = state.shops.get(shopId);
  const member = shop && membershipOf(state, shopId, user.id);
  if (!shop || !member) throw apiError(404, "shop_not_found");
  if (shop.deleted) throw apiError(410, "shop_deleted");
  if (!roles.includes(member.role)) throw apiError(403, "forbidden");
  return { shop, member };
}

/** An owner sees every branch, closed ones included; others their own open ones. */
export function visibleBranches(shop, member) {
  if (member.role === "owner") return shop.branches;
  return shop.branches.filter((b) => member.branchIds.includes(b.id) && !b.closed);
}

export function shopAnswer(shop, member) {
  const { deleted: _deleted, branches, ...rest } = shop;
  return {
    shop: rest,
    branches: visibleBranches(shop, member).map((b) => ({ ...b })),
    branchCount: branches.filter((b) => !b.closed).length,
  };
}

/** Canonical module list: known values, repeats dropped, in the order repairs, devices, products. */
export function modulesOf(value) {
  if (!Array.isArray(value) || value.length < 1 || value.length > 3 || !value.every((m) => BUSINESS_MODULES.includes(m))) {
    throw apiError(400, "validation_failed", { field: "modules" });
  }
  return BUSINESS_MODULES.filter((m) => value.includes(m));
}
