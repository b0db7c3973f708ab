// /v1/me: the signed-in user and their memberships.
import { apiError, boundedText } from "../lib/http.mjs";

const e164 = /^\+[1-9]\d{7,14}$/;

export function meAnswer(state, user) {
  const memberships = state.members
    .filter((m) => m.userId === user.id)
    .map((m) => ({ m, shop: state.shops.get(m.shopId) }))
    .filter(({ shop }) => shop && !shop.deleted)
    .map(({ m, shop }) => ({ shopId: shop.id, shopName: shop.name, role: m.role }));
  return { user: userRecord(user), memberships };
}

export const userRecord = (user) => ({ id: user.id, email: user.email, name: user.name, phone: user.phone });

export function accountRoutes(router, state) {
  router.add("GET", "/v1/me", ({ user }) => ({ body: meAnswer(state, user) }));

  router.add("PATCH", "/v1/me", ({ user, body }) => {
    const name = boundedText(body?.fullName, "fullName", 80, 2);
    let phone = user.phone;
    if (body?.phone !== undefined) {
      if (typeof body.phone !== "string" || !e164.test(body.phone)) throw apiError(400, "validation_failed", { field: "phone" });
      phone = body.phone;
    } else {
      phone = null;
    }
    user.name = name;
    user.phone = phone;
    return { body: { user: userRecord(user) } };
  });

  router.add("DELETE", "/v1/me", ({ user }) => {
    user.deleted = true;
    for (const session of state.sessions.values()) if (session.userId === user.id) session.revoked = true;
    // A shop whose only owner leaves closes with the account.
    for (const m of state.members.filter((x) => x.userId === user.id && x.role === "owner")) {
      const owners = state.members.filter((x) => x.shopId === m.shopId && x.role === "owner" && !state.users.get(x.userId)?.deleted);
      if (owners.length === 0) state.shops.get(m.shopId).deleted = true;
    }
    return { status: 204 };
  });

}
