// Branch print counters and the phones' print jobs. One computer per branch holds
// the counter; it keeps a WebSocket open (GET …/print-counters/connect, upgraded on
// the stand-in's own port), is told when jobs wait ({"type":"job"}) and who holds
// the counter ({"type":"state"}), claims the jobs one at a time and finishes each.
// A claimed job not finished within `printJobLeaseMs` is offered again (the holder
// is told with a job frame); a job older than `printJobExpireMs` is closed. Test
// hooks live under /__test/print-station.
import { randomUUID } from "node:crypto";
import { WebSocketServer } from "ws";
import { membershipOf, requireShop, visibleBranches } from "../lib/access.mjs";
import { apiError, HttpError, requireId, uuidPattern } from "../lib/http.mjs";
import { seedIds } from "../lib/seedIds.mjs";
import { userOfToken } from "./auth.mjs";

export const printStationIds = {
  /** The computer that holds Tekno GSM's Kadıköy counter in the seed (not connected). */
  kasaDevice: "d1e2f3a4-b5c6-4d7e-8f90-00000000a001",
};

export const PROTOCOL = "tamrel.v1";
const PROBLEMS = ["no_printer", "not_zpl", "printer_offline"];
const LOG_SIZE = 2000;

function freshStore() {
  return {
    counters: new Map(), // branchId -> {shopId, branchId, deviceId, name, os, printer, userName}
    statuses: new Map(), // deviceId -> {printer, problem}: the last status the computer reported
    jobs: [], // {id, shopId, branchId, repairId, kind, state, createdAt, claimedAt, claimedBy, claims, finish, finishedAt}
    sockets: new Set(), // {ws, shopId, branchId, deviceId}
    log: [], // attempts, refusals, opens, closes and frames, oldest first
    refuse: [], // statuses the next upgrades are refused with
    silent: new Set(), // device ids whose pings go unanswered
  };
}

export function seedPrintStation(state) {
  const store = freshStore();
  store.counters.set(seedIds.teknoKadikoy, {
    shopId: seedIds.teknoShop,
    branchId: seedIds.teknoKadikoy,
    deviceId: printStationIds.kasaDevice,
    name: "Kasa-PC",
    os: "windows",
    printer: "Etiket_Kasa",
    userName: "Ali Kaya",
  });
  state.printStation = store;
}

const storeOf = (state) => (state.printStation ??= freshStore());

function record(store, entry) {
  store.log.push({ ...entry, at: Date.now() });
  if (store.log.length > LOG_SIZE) store.log.splice(0, store.log.length - LOG_SIZE);
}

const isOnline = (store, counter) =>
  [...store.sockets].some((s) => s.branchId === counter.branchId && s.deviceId === counter.deviceId);

function counterAnswer(store, counter) {
  if (!counter) return null;
  const { shopId: _shopId, ...rest } = counter;
  return { ...rest, online: isOnline(store, counter) };
}

function send(store, entry, frame) {
  const text = typeof frame === "string" ? frame : JSON.stringify(frame);
  if (entry.ws.readyState !== entry.ws.OPEN) return false;
  entry.ws.send(text);
  record(store, { type: "frame-out", deviceId: entry.deviceId, branchId: entry.branchId, text });
  return true;
}

/** Every computer connected for the branch learns who holds its counter now. */
function broadcastState(store, shopId, branchId) {
  const holder = counterAnswer(store, store.counters.get(branchId));
  for (const entry of store.sockets) {
    if (entry.shopId === shopId && entry.branchId === branchId) send(store, entry, { type: "state", holder });
  }
}

/** Closes every socket of the store (a reset, the server stopping). */
export function closePrintStationSockets(state) {
  const store = state.printStation;
  if (!store) return;
  for (const entry of store.sockets) entry.ws.terminate();
  store.sockets.clear();
}

// --- checks --------------------------------------------------------------------

function trimmedText(value, field, max, min) {
  if (typeof value !== "string") throw apiError(400, "validation_failed", { field });
  const text = value.trim();
  const length = [...text].length;
  if (length < min || length > max) throw apiError(400, "validation_failed", { field });
  return text;
}

/** A computer as it presents itself: id, name (1–80), os, printer (≤ 120 or null). */
function checkDevice(value, field = "device") {
  if (typeof value !== "object" || value === null) throw apiError(400, "validation_failed", { field });
  if (typeof value.id !== "string" || !uuidPattern.test(value.id)) throw apiError(400, "validation_failed", { field: `${field}.id` });
  const name = trimmedText(value.name, `${field}.name`, 80, 1);
  if (value.os !== "windows" && value.os !== "mac") throw apiError(400, "validation_failed", { field: `${field}.os` });
  const printer = value.printer === null || value.printer === undefined ? null : trimmedText(value.printer, `${field}.printer`, 120, 0) || null;
  return { id: value.id.toLowerCase(), name, os: value.os, printer };
}

/** An open, not locked branch of the shop that the caller sees. */
function servableBranch(shop, member, branchId) {
  if (typeof branchId !== "string" || !uuidPattern.test(branchId)) throw apiError(400, "validation_failed", { field: "branchId" });
  const branch = visibleBranches(shop, member).find((b) => b.id === branchId.toLowerCase());
  if (!branch || branch.closed || branch.locked) throw apiError(403, "forbidden", { field: "branchId" });
  return branch;
}

function jobAnswer(job) {
  return { id: job.id, repairId: job.repairId, kind: job.kind };
}

const isExpired = (state, job, now) => now - job.createdAt > state.config.printJobExpireMs;

// --- the socket ----------------------------------------------------------------

function refuseUpgrade(socket, status, code) {
  const body = JSON.stringify({ error: { code } });
  const reason = { 400: "Bad Request", 401: "Unauthorized", 403: "Forbidden", 404: "Not Found" }[status] ?? "Service Unavailable";
  socket.end(
    `HTTP/1.1 ${status} ${reason}\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`,
  );
}

/** The connection's query, checked like a device and the problem codes. */
function connectQuery(query) {
  const device = checkDevice(
    { id: query.get("id"), name: query.get("name"), os: query.get("os"), printer: query.get("printer") },
    "query",
  );
  const problem = query.get("problem");
  if (problem !== null && !PROBLEMS.includes(problem)) throw apiError(400, "validation_failed", { field: "problem" });
  return { device, problem, reported: query.has("printer") || problem !== null };
}

const CONNECT_PATH = /^\/v1\/shops\/([^/]+)\/print-counters\/connect$/;

/** The upgrade handler for the stand-in's server: true when the request was this family's. */
export function printStationUpgrade(state, isAllowedOrigin) {
  const server = new WebSocketServer({
    noServer: true,
    handleProtocols: (protocols) => (protocols.has(PROTOCOL) ? PROTOCOL : false),
  });

  return (req, socket, head) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    const found = CONNECT_PATH.exec(url.pathname);
    if (!found) return false;
    const store = storeOf(state);
    const protocols = String(req.headers["sec-websocket-protocol"] ?? "")
      .split(",")
      .map((p) => p.trim())
      .filter(Boolean);
    const attempt = { query: url.search, protocols: protocols.map((p) => (p.startsWith("bearer.") ? "bearer.…" : p)) };
    record(store, { type: "attempt", ...attempt });
    const refuse = (status, code) => {
      record(store, { type: "refused", status, code, ...attempt });
      refuseUpgrade(socket, status, code);
      return true;
    };

    if (store.refuse.length > 0) return refuse(store.refuse.shift(), "unavailable");
    if (req.headers.origin !== undefined && !isAllowedOrigin(req.headers.origin)) return refuse(403, "forbidden");
    const bearer = protocols.find((p) => p.startsWith("bearer."));
    const signedIn = bearer && protocols.includes(PROTOCOL) ? userOfToken(state, `Bearer ${bearer.slice(7)}`) : undefined;
    if (!signedIn) return refuse(401, "unauthorized");
    let shop;
    let branch;
    let query;
    try {
      ({ shop } = requireShop(state, { shopId: found[1] }, signedIn.user));
      const member = membershipOf(state, shop.id, signedIn.user.id);
      branch = servableBranch(shop, member, url.searchParams.get("branchId"));
      query = connectQuery(url.searchParams);
    } catch (error) {
      if (error instanceof HttpError) return refuse(error.status, error.code);
      throw error;
    }

    server.handleUpgrade(req, socket, head, (ws) => {
      const entry = { ws, shopId: shop.id, branchId: branch.id, deviceId: query.device.id };
      const counter = store.counters.get(branch.id);
      const wasOnline = counter ? isOnline(store, counter) : false;
      store.sockets.add(entry);
      record(store, { type: "open", deviceId: entry.deviceId, branchId: branch.id, protocol: ws.protocol, query: url.search });
      if (query.reported) store.statuses.set(entry.deviceId, { printer: query.device.printer, problem: query.problem });
      else store.statuses.delete(entry.deviceId);

      if (counter && counter.deviceId === entry.deviceId && !wasOnline) broadcastState(store, shop.id, branch.id);
      else send(store, entry, { type: "state", holder: counterAnswer(store, counter) });

      ws.on("message", (data) => {
        const text = data.toString("utf8");
        record(store, { type: "frame-in", deviceId: entry.deviceId, branchId: branch.id, text });
        if (text === "ping") {
          if (!store.silent.has(entry.deviceId)) send(store, entry, "pong");
          return;
        }
        let frame;
        try {
          frame = JSON.parse(text);
        } catch {
          return;
        }
        if (frame?.type !== "status") return;
        const printer = typeof frame.printer === "string" ? frame.printer : null;
        const problem = PROBLEMS.includes(frame.problem) ? frame.problem : null;
        store.statuses.set(entry.deviceId, { printer, problem });
        const held = store.counters.get(branch.id);
        if (held?.deviceId === entry.deviceId && printer !== null) held.printer = printer;
      });

      ws.on("close", (code, reason) => {
        record(store, { type: "close", deviceId: entry.deviceId, branchId: branch.id, code, reason: reason.toString("utf8"), protocol: ws.protocol });
        if (!store.sockets.delete(entry)) return;
        const held = store.counters.get(branch.id);
        if (held?.deviceId === entry.deviceId && !isOnline(store, held)) broadcastState(store, shop.id, branch.id);
      });
    });
    return true;
  };
}

/** A waiting job for the branch; its holder's sockets are told at once. */
function queueJob(store, { shopId, branchId, repairId, kind = "repair_label" }) {
  const job = {
    id: randomUUID(),
    shopId,
    branchId,
    repairId,
    kind,
    state: "waiting",
    createdAt: Date.now(),
    claimedAt: null,
    claimedBy: null,
    claims: 0,
    finish: null,
    finishedAt: null,
  };
  store.jobs.push(job);
  const counter = store.counters.get(branchId);
  for (const entry of store.sockets) {
    if (counter && entry.branchId === branchId && entry.deviceId === counter.deviceId) send(store, entry, { type: "job" });
  }
  return job;
}

/** Tells the branch's holder when a claimed job's lease ran out unfinished: it waits again. */
function offerAgainAfterLease(state, store, job) {
  const claimedAt = job.claimedAt;
  const timer = setTimeout(() => {
    if (state.printStation !== store || job.state !== "claimed" || job.claimedAt !== claimedAt) return;
    const counter = store.counters.get(job.branchId);
    for (const entry of store.sockets) {
      if (counter && entry.branchId === job.branchId && entry.deviceId === counter.deviceId) send(store, entry, { type: "job" });
    }
  }, state.config.printJobLeaseMs + 1);
  timer.unref();
}

// --- routes --------------------------------------------------------------------

export function printStationRoutes(router, state) {
  router.add("GET", "/v1/shops/:shopId/print-counters", ({ user, params }) => {
    const { shop, member } = requireShop(state, params, user);
    const store = storeOf(state);
    const branches = new Set(visibleBranches(shop, member).map((b) => b.id));
    const counters = [...store.counters.values()]
      .filter((c) => c.shopId === shop.id && branches.has(c.branchId))
      .map((c) => counterAnswer(store, c));
    return { body: { counters } };
  });

  router.add("POST", "/v1/shops/:shopId/print-counters/take", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const branch = servableBranch(shop, member, body?.branchId);
    const device = checkDevice(body?.device);
    const store = storeOf(state);
    const counter = {
      shopId: shop.id,
      branchId: branch.id,
      deviceId: device.id,
      name: device.name,
      os: device.os,
      printer: device.printer,
      userName: state.users.get(user.id)?.name ?? "",
    };
    store.counters.set(branch.id, counter);
    broadcastState(store, shop.id, branch.id);
    return { body: { counter: counterAnswer(store, counter) } };
  });

  router.add("POST", "/v1/shops/:shopId/print-counters/release", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const branch = servableBranch(shop, member, body?.branchId);
    if (typeof body?.deviceId !== "string" || !uuidPattern.test(body.deviceId)) throw apiError(400, "validation_failed", { field: "deviceId" });
    const store = storeOf(state);
    const held = store.counters.get(branch.id);
    if (held && held.deviceId === body.deviceId.toLowerCase()) {
      store.counters.delete(branch.id);
      broadcastState(store, shop.id, branch.id);
    }
    return { body: {} };
  });

  // The phone's side: a label for a repair, printed by its branch's computer.
  router.add("POST", "/v1/shops/:shopId/print-jobs", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    if (typeof body?.repairId !== "string" || !uuidPattern.test(body.repairId)) throw apiError(400, "validation_failed", { field: "repairId" });
    const kind = body.kind ?? "repair_label";
    if (kind !== "repair_label") throw apiError(400, "validation_failed", { field: "kind" });
    const repair = state.repairs instanceof Map ? state.repairs.get(body.repairId.toLowerCase()) : undefined;
    const visible = visibleBranches(shop, member).map((b) => b.id);
    if (!repair || repair.shopId !== shop.id || !visible.includes(repair.branchId)) throw apiError(404, "not_found");
    const store = storeOf(state);
    const counter = store.counters.get(repair.branchId);
    if (!counter || !isOnline(store, counter)) throw apiError(409, "print_counter_offline");
    if (store.statuses.get(counter.deviceId)?.problem) throw apiError(409, "print_counter_not_ready");
    const job = queueJob(store, { shopId: shop.id, branchId: repair.branchId, repairId: repair.id, kind });
    return { status: 201, body: { job: jobAnswer(job) } };
  });

  router.add("POST", "/v1/shops/:shopId/print-jobs/claim", ({ user, params, body }) => {
    const { shop, member } = requireShop(state, params, user);
    const branch = servableBranch(shop, member, body?.branchId);
    const device = checkDevice(body?.device);
    const store = storeOf(state);
    if (store.counters.get(branch.id)?.deviceId !== device.id) throw apiError(403, "forbidden", { field: "device" });
    const now = Date.now();
    const job = store.jobs.find(
      (j) =>
        j.shopId === shop.id &&
        j.branchId === branch.id &&
        !isExpired(state, j, now) &&
        (j.state === "waiting" || (j.state === "claimed" && now - j.claimedAt > state.config.printJobLeaseMs)),
    );
    if (!job) return { body: { job: null } };
    Object.assign(job, { state: "claimed", claimedAt: now, claimedBy: device.id, claims: job.claims + 1 });
    offerAgainAfterLease(state, store, job);
    return { body: { job: jobAnswer(job) } };
  });

  router.add("POST", "/v1/shops/:shopId/print-jobs/:jobId/finish", ({ user, params, body }) => {
    const { shop } = requireShop(state, params, user);
    const jobId = requireId(params.jobId);
    const store = storeOf(state);
    const job = store.jobs.find((j) => j.id === jobId && j.shopId === shop.id);
    if (!job) throw apiError(404, "not_found");
    if (typeof body?.ok !== "boolean") throw apiError(400, "validation_failed", { field: "ok" });
    const error = body.error === undefined ? undefined : trimmedText(body.error, "error", 300, 0);
    if (job.state !== "claimed" || isExpired(state, job, Date.now())) throw apiError(409, "print_job_closed");
    Object.assign(job, { state: "finished", finish: { ok: body.ok, ...(error !== undefined ? { error } : {}) }, finishedAt: Date.now() });
    return { body: {} };
  });
}

// --- test hooks ----------------------------------------------------------------

export function printStationTestRoutes(router, state) {
  router.add("GET", "/__test/print-station", () => {
    const store = storeOf(state);
    return {
      body: {
        counters: [...store.counters.values()].map((c) => ({ ...counterAnswer(store, c), shopId: c.shopId })),
        statuses: Object.fromEntries(store.statuses),
        jobs: store.jobs,
        sockets: [...store.sockets].map((s) => ({ deviceId: s.deviceId, branchId: s.branchId, protocol: s.ws.protocol })),
        log: store.log,
      },
    };
  });

  router.add("DELETE", "/__test/print-station/log", () => {
    storeOf(state).log = [];
    return { status: 204 };
  });

  // {shopId, branchId, repairId}: a job queued whatever the holder's state (one
  // that was waiting before a problem came up, or for a repair that is gone).
  router.add("POST", "/__test/print-station/jobs", ({ body }) => {
    for (const field of ["shopId", "branchId", "repairId"]) {
      if (typeof body?.[field] !== "string") throw new HttpError(400, "validation_failed", { field });
    }
    const job = queueJob(storeOf(state), { shopId: body.shopId, branchId: body.branchId, repairId: body.repairId });
    return { status: 201, body: { job: jobAnswer(job) } };
  });

  // {deviceId?, frame}: a text or a JSON value sent to the device's sockets (every socket without deviceId).
  router.add("POST", "/__test/print-station/send", ({ body }) => {
    const store = storeOf(state);
    let sent = 0;
    for (const entry of store.sockets) {
      if (body?.deviceId && entry.deviceId !== body.deviceId) continue;
      if (send(store, entry, body?.frame ?? "")) sent += 1;
    }
    return { body: { sent } };
  });

  // {deviceId?, code?}: cut the device's sockets without a closing handshake, or close them with a code.
  router.add("POST", "/__test/print-station/drop", ({ body }) => {
    const store = storeOf(state);
    let dropped = 0;
    for (const entry of [...store.sockets]) {
      if (body?.deviceId && entry.deviceId !== body.deviceId) continue;
      if (Number.isInteger(body?.code)) entry.ws.close(body.code, "test");
      else entry.ws.terminate();
      dropped += 1;
    }
    return { body: { dropped } };
  });

  // {times?, status?}: refuse the next upgrades (default once, 503).
  router.add("POST", "/__test/print-station/refuse", ({ body }) => {
    const times = Number.isInteger(body?.times) ? body.times : 1;
    const status = Number.isInteger(body?.status) ? body.status : 503;
    storeOf(state).refuse.push(...Array.from({ length: times }, () => status));
    return { body: { refuse: storeOf(state).refuse.length } };
  });

  // {deviceId, silent}: leave the device's pings unanswered, or answer them again.
  router.add("POST", "/__test/print-station/silence", ({ body }) => {
    if (typeof body?.deviceId !== "string") throw new HttpError(400, "validation_failed", { field: "deviceId" });
    const store = storeOf(state);
    if (body.silent === false) store.silent.delete(body.deviceId);
    else store.silent.add(body.deviceId);
    return { body: { silent: [...store.silent] } };
  });
}
