// The hosted authentication service's endpoints that the page's auth client calls,
// with the service's error shape: {code, error_code, msg} and its API version header.
import { randomBytes, randomInt, randomUUID } from "node:crypto";
import { HttpError, Router } from "../lib/http.mjs";
import { signJwt, verifyJwt } from "../lib/jwt.mjs";

export const JWT_SECRET = "tamrel-stand-in-secret-not-for-production";
export const AUTH_VERSION_HEADERS = { "x-supabase-api-version": "2024-01-01" };

const authError = (status, code, msg, extra) => Object.assign(new HttpError(status, code), { auth: true, msg, extra });
const emailPattern = /^[A-Za-z0-9_'+-]+(\.[A-Za-z0-9_'+-]+)*@([A-Za-z0-9][A-Za-z0-9-]*\.)+[A-Za-z]{2,}$/;

export function publicUser(user) {
  const at = user.createdAt;
  return {
    id: user.id,
    aud: "authenticated",
    role: "authenticated",
    email: user.email,
    email_confirmed_at: user.confirmed ? at : null,
    phone: "",
    app_metadata: { provider: "email", providers: ["email"] },
    user_metadata: { full_name: user.name, ...(user.phone ? { phone: user.phone } : {}) },
    identities: [],
    created_at: at,
    updated_at: at,
    is_anonymous: false,
  };
}

function findUserByEmail(state, email) {
  const wanted = String(email ?? "").trim().toLowerCase();
  for (const user of state.users.values()) if (!user.deleted && user.email === wanted) return user;
  return undefined;
}

function issueSession(state, user, sessionId = randomUUID()) {
  if (!state.sessions.has(sessionId)) state.sessions.set(sessionId, { id: sessionId, userId: user.id, revoked: false });
  const iat = Math.floor(Date.now() / 1000);
  const expiresIn = state.config.accessTokenSeconds;
  const access_token = signJwt(
    { sub: user.id, email: user.email, role: "authenticated", aud: "authenticated", session_id: sessionId, iat, exp: iat + expiresIn },
    JWT_SECRET,
  );
  const refresh_token = randomBytes(18).toString("base64url");
  state.refreshTokens.set(refresh_token, { sessionId, used: false });
  return { access_token, token_type: "bearer", expires_in: expiresIn, expires_at: iat + expiresIn, refresh_token, user: publicUser(user) };
}

/** The signed-in user of a request's bearer token, or undefined. */
export function userOfToken(state, authorization) {
  const match = /^Bearer (.+)$/i.exec(authorization ?? "");
  const payload = match && verifyJwt(match[1], JWT_SECRET);
  if (!payload) return undefined;
  const session = state.sessions.get(payload.session_id);
  const user = state.users.get(payload.sub);
  if (!session || session.revoked || !user || user.deleted) return undefined;
  return { user, sessionId: payload.session_id };
}

function requireUser(state, req) {
  const found = userOfToken(state, req.headers.authorization);
  if (!found) throw authError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature");
  return found;
}

function checkPassword(password) {
  if (typeof password !== "string" || password.length < 8) {
    throw authError(422, "weak_password", "Password should be at least 8 characters.", { weak_password: { reasons: ["length"] } });
  }
}

function passwordGrant(state, body) {
  const email = String(body?.email ?? "").trim().toLowerCase();
  const failures = (state.signInFailures.get(email) ?? []).filter((t) => Date.now() - t < 60_000);
  if (failures.length >= state.config.signInAttemptsPerMinute) {
    throw authError(429, "over_request_rate_limit", "Request rate limit reached");
  }
  const user = findUserByEmail(state, email);
  if (!user || user.password !== body?.password) {
    state.signInFailures.set(email, [...failures, Date.now()]);
    throw authError(400, "invalid_credentials", "Invalid login credentials");
  }
  if (!user.confirmed) throw authError(400, "email_not_confirmed", "Email not confirmed");
  state.signInFailures.delete(email);
  return issueSession(state, user);
}

function refreshGrant(state, body) {
  const entry = state.refreshTokens.get(body?.refresh_token);
  const session = entry && state.sessions.get(entry.sessionId);
  const user = session && state.users.get(session.userId);
  if (!entry || entry.used || !session || session.revoked || !user || user.deleted) {
    throw authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  }
  entry.used = true;
  return issueSession(state, user, session.id);
}

export function authRoutes(state) {
  const router = new Router();

  router.add("POST", "/auth/v1/token", ({ body, query }) => {
    const grant = query.get("grant_type");
    if (grant === "password") return { body: passwordGrant(state, body) };
    if (grant === "refresh_token") return { body: refreshGrant(state, body) };
    throw authError(400, "validation_failed", "unsupported grant_type");
  });

  router.add("POST", "/auth/v1/signup", ({ body }) => {
    const email = String(body?.email ?? "").trim().toLowerCase();
    if (!emailPattern.test(email)) throw authError(400, "email_address_invalid", `Email address "${email}" is invalid`);
    checkPassword(body?.password);
    if (findUserByEmail(state, email)) throw authError(422, "user_already_exists", "User already registered");
    const data = body?.data ?? {};
    const user = {
      id: randomUUID(),
      email,
      password: body.password,
      name: String(data.full_name ?? "").trim() || email,
      phone: typeof data.phone === "string" && data.phone ? data.phone : null,
      confirmed: !state.config.confirmEmail,
      deleted: false,
      createdAt: new Date().toISOString(),
    };
    state.users.set(user.id, user);
    return { body: user.confirmed ? issueSession(state, user) : publicUser(user) };
  });

  router.add("POST", "/auth/v1/recover", ({ body }) => {
    const email = String(body?.email ?? "").trim().toLowerCase();
    if (!emailPattern.test(email)) throw authError(400, "email_address_invalid", `Email address "${email}" is invalid`);
    const last = state.mail.findLast((m) => m.to === email && m.kind === "recovery");
    if (last && Date.now() - last.sentAt < state.config.recoverIntervalMs) {
      throw authError(429, "over_email_send_rate_limit", "For security purposes, you can only request this after 60 seconds.");
    }
    // Unknown addresses get the same answer, so the route tells nobody who has an account.
    if (findUserByEmail(state, email)) {
      const code = String(randomInt(0, 1_000_000)).padStart(6, "0");
      state.recoveryCodes.set(email, { code, expiresAt: Date.now() + state.config.recoveryCodeMs });
      state.mail.push({ to: email, code, kind: "recovery", sentAt: Date.now() });
    }
    return { body: {} };
  });

  router.add("POST", "/auth/v1/verify", ({ body }) => {
    const email = String(body?.email ?? "").trim().toLowerCase();
    const entry = state.recoveryCodes.get(email);
    const user = findUserByEmail(state, email);
    const token = String(body?.token ?? "").trim();
    if (body?.type !== "recovery" || !entry || !user || entry.code !== token || entry.expiresAt <= Date.now()) {
      throw authError(403, "otp_expired", "Token has expired or is invalid");
    }
    state.recoveryCodes.delete(email);
    return { body: issueSession(state, user) };
  });

  router.add("GET", "/auth/v1/user", ({ req }) => ({ body: publicUser(requireUser(state, req).user) }));

  router.add("PUT", "/auth/v1/user", ({ req, body }) => {
    const { user } = requireUser(state, req);
    if (body?.password !== undefined) {
      checkPassword(body.password);
      if (body.password === user.password) throw authError(422, "same_password", "New password should be different from the old password.");
      user.password = body.password;
    }
    if (body?.data && typeof body.data.full_name === "string") user.name = body.data.full_name.trim() || user.name;
    return { body: publicUser(user) };
  });

  router.add("POST", "/auth/v1/logout", ({ req, query }) => {
    const { user, sessionId } = requireUser(state, req);
    const scope = query.get("scope") ?? "global";
    for (const session of state.sessions.values()) {
      const mine = session.userId === user.id;
      if (!mine) continue;
      if (scope === "global" || (scope === "local" && session.id === sessionId) || (scope === "others" && session.id !== sessionId)) {
        session.revoked = true;
      }
    }
    return { status: 204 };
  });

  return router;
}
