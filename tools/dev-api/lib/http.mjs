// Small HTTP helpers shared by the route families: JSON answers, the API's error
// body, body reading with a size limit, a route table with :params, and paging.

export const MAX_BODY_BYTES = 1 << 20;

export class HttpError extends Error {
  constructor(status, code, details) {
    super(code);
    this.status = status;
    this.code = code;
    this.details = details;
  }
}

/** The maker's API error: {error: {code, details}}. */
export const apiError = (status, code, details) => new HttpError(status, code, details);

export function sendJson(res, status, body, headers = {}) {
  if (body === undefined || status === 204) {
    res.writeHead(status, headers);
    res.end();
    return;
  }
  const text = JSON.stringify(body);
  res.writeHead(status, { "content-type": "application/json; charset=utf-8", ...headers });
  res.end(text);
}

/**
 * Sends the head of the answer and half of its body, then cuts the connection: the
 * client holds a status but can never read the answer. Cut before the first byte, a
 * browser would send the request again by itself on a fresh connection.
 */
export function sendCut(res, status, body, headers = {}) {
  const text = Buffer.from(body === undefined ? "{}" : JSON.stringify(body));
  res.writeHead(status, { "content-type": "application/json; charset=utf-8", ...headers, "content-length": text.length });
  res.flushHeaders();
  res.write(text.subarray(0, Math.floor(text.length / 2)), () => res.destroy());
}

export async function readBody(req) {
  const chunks = [];
  let size = 0;
  for await (const chunk of req) {
    size += chunk.length;
    if (size > MAX_BODY_BYTES) throw apiError(413, "validation_failed", { reason: "body_too_large" });
    chunks.push(chunk);
  }
  return Buffer.concat(chunks).toString("utf8");
}

export function parseJson(text) {
  if (text.trim() === "") return undefined;
  try {
    return JSON.parse(text);
  } catch {
    throw apiError(400, "validation_failed", { reason: "bad_json" });
  }
}

/**
 * A route table: add(method, "/v1/shops/:shopId", handler); match(method, path)
 * gives the handler and its decoded params, or a 404/405 marker.
 */
export class Router {
  #routes = [];

  add(method, pattern, handler) {
    this.#routes.push({ method, parts: pattern.split("/").filter(Boolean), handler });
    return this;
  }

  match(method, pathname) {
    let parts;
    try {
      parts = pathname.split("/").filter(Boolean).map(decodeURIComponent);
    } catch {
      return { status: 404 };
    }
    let pathMatched = false;
    for (const route of this.#routes) {
      if (route.parts.length !== parts.length) continue;
      const params = {};
      const ok = route.parts.every((p, i) => {
        if (p.startsWith(":")) {
          params[p.slice(1)] = parts[i];
          return true;
        }
        return p === parts[i];
      });
      if (!ok) continue;
      pathMatched = true;
      if (route.method === method) return { handler: route.handler, params };
    }
    return { status: pathMatched ? 405 : 404 };
  }
}

export const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

/** A path id that is no UUID names no record. */
export function requireId(value) {
  if (typeof value !== "string" || !uuidPattern.test(value)) throw apiError(404, "not_found");
  return value.toLowerCase();
}

export const PAGE_SIZE = 50;

/** Lists page by `offset` (0 to 5000) and answer `next`, null on the last page. */
export function paginate(items, query, pageSize = PAGE_SIZE) {
  const raw = query.get("offset") ?? "0";
  if (!/^\d+$/.test(raw) || Number(raw) > 5000) throw apiError(400, "validation_failed", { field: "offset" });
  const offset = Number(raw);
  const page = items.slice(offset, offset + pageSize);
  const next = offset + pageSize < items.length && offset + pageSize <= 5000 ? offset + pageSize : null;
  return { page, next };
}

/** Trimmed text of 1..max characters, else validation_failed on `field`. */
export function boundedText(value, field, max, min = 1) {
  if (typeof value !== "string") throw apiError(400, "validation_failed", { field });
  const text = value.trim();
  if ([...text].length < min || [...text].length > max) throw apiError(400, "validation_failed", { field });
  return text;
}

export function compareVersions(a, b) {
  const pa = String(a).split(".").map((n) => Number.parseInt(n, 10) || 0);
  const pb = String(b).split(".").map((n) => Number.parseInt(n, 10) || 0);
  for (let i = 0; i < Math.max(pa.length, pb.length); i += 1) {
    const d = (pa[i] ?? 0) - (pb[i] ?? 0);
    if (d !== 0) return Math.sign(d);
  }
  return 0;
}
