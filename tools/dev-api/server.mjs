#!/usr/bin/env node
// Stand-in of the maker's HTTP API and of the hosted authentication service, for
// development and tests. In memory, loopback only; its one dependency is `ws`.
//   node tools/dev-api/server.mjs [--port 8787]
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { realpathSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { HttpError, Router, compareVersions, parseJson, readBody, sendJson } from "./lib/http.mjs";
import { familyClosers, familyRoutes, familyTestRoutes, familyUpgrades } from "./lib/families.mjs";
import { takeFault } from "./lib/faults.mjs";
import { createState } from "./lib/state.mjs";
import { accountRoutes } from "./routes/account.mjs";
import { AUTH_VERSION_HEADERS, authRoutes, userOfToken } from "./routes/auth.mjs";
import { shopRoutes } from "./routes/shops.mjs";
import { teamRoutes } from "./routes/team.mjs";
import { testRoutes } from "./routes/testing.mjs";

export const DEFAULT_PORT = 8787;
const HOST = "127.0.0.1";
const REQUEST_LOG_SIZE = 1000;

/** The page's origins: the shell's own scheme and local development servers. */
export function isAllowedOrigin(origin) {
  if (origin === "shell://localhost") return true;
  return /^http:\/\/(127\.0\.0\.1|localhost)(:\d{1,5})?$/.test(origin ?? "");
}

function corsHeaders(req) {
  const origin = req.headers.origin;
  if (!isAllowedOrigin(origin)) return {};
  return {
    "access-control-allow-origin": origin,
    "access-control-allow-methods": "GET, POST, PUT, PATCH, DELETE, OPTIONS",
    "access-control-allow-headers":
      req.headers["access-control-request-headers"] ??
      "authorization, content-type, x-branch-id, x-desktop-version, idempotency-key, apikey, x-client-info, x-supabase-api-version",
    "access-control-expose-headers": "idempotent-replayed, x-supabase-api-version, content-length, content-disposition",
    "access-control-max-age": "600",
    vary: "Origin",
  };
}

function logRequest(state, req, url, body) {
  const entry = {
    family: url.pathname.startsWith("/auth/") ? "auth" : "api",
    method: req.method,
    path: url.pathname,
    query: url.search,
    branchId: req.headers["x-branch-id"] ?? null,
    desktopVersion: req.headers["x-desktop-version"] ?? null,
    authorized: Boolean(req.headers.authorization),
    idempotencyKey: req.headers["idempotency-key"] ?? null,
    body: body ?? null,
    at: Date.now(),
  };
  state.requests.push(entry);
  if (state.requests.length > REQUEST_LOG_SIZE) state.requests.splice(0, state.requests.length - REQUEST_LOG_SIZE);
  return entry;
}

/**
 * Same key and same request: the first answer again. Same key, other request:
 * refused, so a retried form can never create a second record by accident.
 */
function idempotent(state, user, req, url, rawBody, run) {
  const key = req.headers["idempotency-key"];
  if (key === undefined || req.method !== "POST") return run();
  if (typeof key !== "string" || key.length < 8 || key.length > 100) {
    throw new HttpError(400, "validation_failed", { field: "Idempotency-Key" });
  }
  const fingerprint = createHash("sha256").update(`${req.method} ${url.pathname}\n${rawBody}`).digest("hex");
  const slot = `${user.id}|${key}`;
  const seen = state.idempotency.get(slot);
  if (seen) {
    if (seen.fingerprint !== fingerprint) throw new HttpError(422, "validation_failed", { reason: "idempotency_key_reused" });
    return { ...seen.answer, headers: { "idempotent-replayed": "true" } };
  }
  const answer = run();
  if ((answer.status ?? 200) < 300) state.idempotency.set(slot, { fingerprint, answer });
  return answer;
}

function sendError(res, error, headers) {
  if (error instanceof HttpError && error.auth) {
    sendJson(res, error.status, { code: error.code, error_code: error.code, msg: error.msg, ...error.extra }, { ...headers, ...AUTH_VERSION_HEADERS });
  } else if (error instanceof HttpError) {
    const body = { error: { code: error.code, ...(error.details !== undefined ? { details: error.details } : {}) } };
    sendJson(res, error.status, body, headers);
  } else {
    console.error(error);
    sendJson(res, 500, { error: { code: "internal" } }, headers);
  }
}

export function createDevApi(state = createState()) {
  const auth = authRoutes(state);
  const api = new Router();
  accountRoutes(api, state);
  shopRoutes(api, state);
  teamRoutes(api, state);
  for (const addRoutes of familyRoutes) addRoutes(api, state);
  const testing = new Router();
  testRoutes(testing, state);
  for (const addRoutes of familyTestRoutes) addRoutes(testing, state);

  async function handle(req, res) {
    const cors = corsHeaders(req);
    if (req.method === "OPTIONS") {
      res.writeHead(204, cors);
      res.end();
      return;
    }
    const url = new URL(req.url ?? "/", `http://${HOST}`);
    const family = url.pathname.startsWith("/auth/v1/") ? "auth" : url.pathname.startsWith("/v1/") || url.pathname === "/v1" ? "api" : url.pathname.startsWith("/__test/") ? "test" : null;
    try {
      if (!family) throw new HttpError(404, "not_found");
      const rawBody = await readBody(req);
      const body = parseJson(rawBody);
      const router = family === "auth" ? auth : family === "api" ? api : testing;
      const found = router.match(req.method, url.pathname);
      const context = { req, url, query: url.searchParams, body, params: found.params };
      const logged = family !== "test" ? logRequest(state, req, url, body) : null;
      const fault = family === "test" ? null : takeFault(state, req.method, url.pathname);
      const hold = () => new Promise((r) => setTimeout(r, fault.holdMs));
      if (fault?.respond) {
        const { status, code = "internal", details, raw } = fault.respond;
        if (raw !== undefined) {
          res.writeHead(status, { ...cors, "content-type": "text/html; charset=utf-8" });
          res.end(String(raw));
        } else {
          sendError(res, new HttpError(status, code, details), cors);
        }
        return;
      }
      if (fault?.holdMs !== undefined && fault.when === "before") await hold();
      let answer;
      if (family === "api") {
        const min = state.config.minDesktopVersion;
        const version = req.headers["x-desktop-version"];
        if (min && (typeof version !== "string" || compareVersions(version, min) < 0)) throw new HttpError(403, "app_outdated");
        if (state.config.apiDelayMs > 0) await new Promise((r) => setTimeout(r, state.config.apiDelayMs));
        const signedIn = userOfToken(state, req.headers.authorization);
        if (!signedIn) throw new HttpError(401, "unauthorized");
        if (!found.handler) throw new HttpError(found.status ?? 404, "not_found");
        context.user = signedIn.user;
        answer = idempotent(state, signedIn.user, req, url, rawBody, () => found.handler(context));
      } else {
        if (family === "auth" && !req.headers.apikey && !url.searchParams.get("apikey")) {
          throw Object.assign(new HttpError(401, "no_api_key"), { auth: true, msg: "No API key found in request" });
        }
        if (!found.handler) throw new HttpError(found.status ?? 404, "not_found");
        answer = found.handler(context);
      }
      if (fault?.after === "drop") {
        req.socket.destroy();
        return;
      }
      if (fault?.after === "500") throw new HttpError(500, "internal");
      if (fault?.holdMs !== undefined && fault.when !== "before") await hold();
      const headers = { ...cors, ...(family === "auth" ? AUTH_VERSION_HEADERS : {}), ...answer.headers };
      if (answer.stream) {
        // A file answer: the route writes it; a client that hangs up early is marked in the log.
        res.on("close", () => {
          if (!res.writableFinished && logged) logged.cut = true;
        });
        await answer.stream(res, headers);
        return;
      }
      sendJson(res, answer.status ?? 200, answer.body, headers);
    } catch (error) {
      sendError(res, error, cors);
    }
  }

  const server = createServer((req, res) => {
    handle(req, res).catch((error) => sendError(res, error, {}));
  });
  const upgrades = familyUpgrades.map((make) => make(state, isAllowedOrigin));
  server.on("upgrade", (req, socket, head) => {
    socket.on("error", () => socket.destroy());
    try {
      if (!upgrades.some((upgrade) => upgrade(req, socket, head))) {
        socket.end("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
      }
    } catch (error) {
      console.error(error);
      socket.destroy();
    }
  });
  return { server, state };
}

/** Starts the stand-in on 127.0.0.1; port 0 picks a free one. */
export function startDevApi({ port = DEFAULT_PORT } = {}) {
  const { server, state } = createDevApi();
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, HOST, () => {
      const { port: bound } = server.address();
      resolve({
        port: bound,
        url: `http://${HOST}:${bound}`,
        state,
        close: () =>
          new Promise((done) => {
            for (const closeFamily of familyClosers) closeFamily(state);
            server.closeAllConnections?.();
            server.close(() => done());
          }),
      });
    });
  });
}

function portArgument(argv) {
  const i = argv.indexOf("--port");
  if (i < 0) return DEFAULT_PORT;
  const port = Number(argv[i + 1]);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("dev-api: --port needs a number from 0 to 65535");
    process.exit(2);
  }
  return port;
}

/** Whether node was started on this file, also through a symbolic link (the module's own path is resolved). */
function startedAsProgram() {
  try {
    return realpathSync(process.argv[1] ?? "") === realpathSync(fileURLToPath(import.meta.url));
  } catch {
    return false;
  }
}

if (startedAsProgram()) {
  const { url } = await startDevApi({ port: portArgument(process.argv.slice(2)) });
  console.log(`dev-api: listening on ${url}`);
}
