// Members of a shop and the one-time join codes that invite new ones.
import { randomInt, randomUUID } from "node:crypto";
import { membershipOf, requireShop, visibleBranches } from "../lib/access.mjs";
import { apiError, requireId, uuidPattern } from "../lib/http.mjs";

const CODE_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

function newCode(state) {
  for (;;) {
    const code = Array.from({ length: 8 }, () => CODE_ALPHABET[randomInt(CODE_ALPHABET.length)]).join("");
    if (!state.invitations.some((i) => i.code === code)) return code;
  }
}

function memberList(state, shopId) {
  return state.members
    .filter((m) => m.shopId === shopId)
    .map((m) => ({ m, user: state.users.get(m.userId) }))
    .filter(({ user }) => user && !user.deleted)
    .map(({ m, user }) => ({ id: m.id, userId: user.id, name: user.name, email: user.email, role: m.role, branchIds: [...m.branchIds] }));
}

function branchIdsOf(value, shop, { max = 50 } = {}) {
  if (!Array.isArray(value) || value.length < 1 || value.length > max || !value.every((id) => typeof id === "string" && uuidPattern.test(id))) {
    throw apiError(400, "validation_failed", { field: "branchIds" });
  }
  const ids = [...new Set(value.map((id) => id.toLowerCase()))];
  if (!ids.every((id) => shop.branches.some((b) => b.id === id))) throw apiError(400, "validation_failed", { field: "branchIds" });
  return ids;
}

/**
 * The edit rule: owners edit anyone but owners and themselves; managers edit staff
 * who work only in branches the manager's shop answer lists (the open ones).
 */
function canEdit(shop, viewer, member) {
  if (member.userId === viewer.userId || member.role === "owner") return false;
  if (viewer.role === "owner") return true;
  const seen = visibleBranches(shop, viewer).map((b) => b.id);
  return viewer.role === "manager" && member.role === "staff" && member.branchIds.every((id) => seen.includes(id));
}

const pending = (invitation) => !invitation.used && !invitation.revoked && Date.parse(invitation.expiresAt) > Date.now();
const invitationRecord = ({ id, code, role, branchIds, expiresAt }) => ({ id, code, role, branchIds, expiresAt });

export function teamRoutes(router, state) {
  router.add("GET", "/v1/shops/:shopId/members", ({ user, params }) => {
    const { shop } = requireShop(state, params, user, ["owner", "manager"]);
    return { body: { members: memberList(state, shop.id) } };
  });

  router.add("PATCH", "/v1/shops/:shopId/members/:memberId", ({ user, params, body }) => {
    const { shop, member: viewer } = requireShop(state, params, user, ["owner", "manager"]);
    const memberId = requireId(params.memberId);
    const member = state.members.find((m) => m.id === memberId && m.shopId === shop.id);
    if (!member) throw apiError(404, "not_found");
    if (!canEdit(shop, viewer, member)) throw apiError(403, "forbidden");
    const change = {};
    if (body?.role !== undefined) {
      if (!["manager", "staff"].includes(body.role) || viewer.role !== "owner") throw apiError(400, "validation_failed", { field: "role" });
      change.role = body.role;
    }
    if (body?.branchIds !== undefined) change.branchIds = branchIdsOf(body.branchIds, shop);
    if (Object.keys(change).length === 0) throw apiError(400, "validation_failed", { reason: "nothing to change" });
    Object.assign(member, change);
    return { body: { members: memberList(state, shop.id) } };
  });

  router.add("DELETE", "/v1/shops/:shopId/members/:memberId", ({ user, params }) => {
    const { shop, member: viewer } = requireShop(state, params, user, ["owner", "manager"]);
    const memberId = requireId(params.memberId);
    const index = state.members.findIndex((m) => m.id === memberId && m.shopId === shop.id);
    if (index < 0) throw apiError(404, "not_found");
    if (!canEdit(shop, viewer, state.members[index])) throw apiError(403, "forbidden");
    state.members.splice(index, 1);
    return { body: { members: memberList(state, shop.id) } };
  });

  router.add("GET", "/v1/shops/:shopId/invitations", ({ user, params }) => {
    const { shop } = requireShop(state, params, user, ["owner", "manager"]);
    const invitations = state.invitations.filter((i) => i.shopId === shop.id && pending(i)).map(invitationRecord);
    return { body: { invitations } };
  });

  router.add("POST", "/v1/shops/:shopId/invitations", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user, ["owner", "manager"]);
    if (!["manager", "staff"].includes(body?.role)) throw apiError(400, "validation_failed", { field: "role" });
    if (member.role === "manager" && body.role !== "staff") throw apiError(403, "forbidden");
    const branchIds = branchIdsOf(body?.branchIds, shop, { max: 1000 });
    const invitation = {
      id: randomUUID(),
      shopId: shop.id,
      code: newCode(state),
      role: body.role,
      branchIds,
      expiresAt: new Date(Date.now() + state.config.invitationHours * 3_600_000).toISOString(),
      used: false,
      revoked: false,
    };
    state.invitations.push(invitation);
    return { status: 201, body: invitationRecord(invitation) };
  });

  router.add("DELETE", "/v1/shops/:shopId/invitations/:invitationId", ({ user, params }) => {
    const { shop } = requireShop(state, params, user, ["owner", "manager"]);
    const invitationId = requireId(params.invitationId);
    const invitation = state.invitations.find((i) => i.id === invitationId && i.shopId === shop.id);
    if (!invitation) throw apiError(404, "not_found");
    invitation.revoked = true;
    return { status: 204 };
  });

  router.add("POST", "/v1/invitations/accept", ({ user, body }) => {
    const code = typeof body?.code === "string" ? body.code.trim().toUpperCase() : "";
    if (code.length !== 8) throw apiError(400, "validation_failed", { field: "code" });
    const invitation = state.invitations.find((i) => i.code === code && pending(i));
    const shop = invitation && state.shops.get(invitation.shopId);
    if (!invitation || !shop || shop.deleted) throw apiError(404, "invitation_invalid");
    if (membershipOf(state, shop.id, user.id)) throw apiError(409, "already_member");
    invitation.used = true;
    state.members.push({ id: randomUUID(), shopId: shop.id, userId: user.id, role: invitation.role, branchIds: [...invitation.branchIds] });
    return { body: { shopId: shop.id } };
  });
}
