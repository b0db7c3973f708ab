// The one road to the maker's API: paths built from property chains, the standard
// headers, a 15-second limit, and answers unwrapped into JSON or one ApiError.
//
// How a data module calls the API (the one pattern):
//   const shopAnswer = z.object({ ... });                // the answer's shape, beside the operation
//   export type ShopAnswer = z.output<typeof shopAnswer>; // types come from the schema, never a cast
//   export const fetchShop = (shopId: string) =>
//     readAnswer(shopAnswer, apiClient.v1.shops[":shopId"].$get({ param: { shopId } }));
// readAnswer checks the answer against the schema: an answer of another shape (or
// not JSON) becomes ApiError `internal` at the call, so a screen shows the
// `internal` text instead of crashing deep inside on a missing field. Use
// `noContent` for answers without a body. Paths follow API_PATHS (apiPaths.ts): a
// route the API has is one line there. Components call their data module, never
// apiClient themselves.
import { API_PATHS, type ApiPath } from "./apiPaths";
import { appConfig, appVersion } from "./config";
import { ApiError } from "./errors";
import { raiseOutdated } from "./outdated";

export const REQUEST_LIMIT_MS = 15_000;

// --- session hooks -------------------------------------------------------------
// The authentication client binds these when it is made (auth.ts), so that this
// module needs no client of its own and tests can bind a client of theirs.

export interface SessionHooks {
  accessToken(): Promise<string | null>;
  signOutLocally(): void;
}

let session: SessionHooks = { accessToken: async () => null, signOutLocally: () => {} };

export function bindSession(hooks: SessionHooks): void {
  session = hooks;
}

// --- headers -------------------------------------------------------------------

let branchHeader: string | null = null;

/** Only the shop context calls this: the branch sent as x-branch-id, or none. */
export function setBranchHeader(branchId: string | null | undefined): void {
  branchHeader = branchId ?? null;
}

export function currentBranchHeader(): string | null {
  return branchHeader;
}

/** The standard headers, computed anew for every request. */
export async function apiHeaders(): Promise<Record<string, string>> {
  // Read the branch before waiting for the token, so a call belongs to the
  // branch that was chosen when it started.
  const branch = branchHeader;
  const token = await session.accessToken();
  const headers: Record<string, string> = {};
  if (token) headers.authorization = `Bearer ${token}`;
  if (branch) headers["x-branch-id"] = branch;
  headers["x-desktop-version"] = appVersion;
  return headers;
}

export function newIdempotencyKey(): string {
  return crypto.randomUUID();
}

// --- fetch with a time limit ---------------------------------------------------

/**
 * fetch with a 15-second limit. A caller's own signal can end the request sooner
 * but never lifts the limit, so a forgotten signal cannot hang a screen.
 */
export async function apiFetch(input: string, init: RequestInit = {}): Promise<Response> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(new DOMException("timed out", "TimeoutError")), REQUEST_LIMIT_MS);
  const callerSignal = init.signal ?? undefined;
  const followCaller = () => controller.abort(callerSignal?.reason);
  if (callerSignal?.aborted) followCaller();
  else callerSignal?.addEventListener("abort", followCaller, { once: true });
  try {
    return await fetch(input, { ...init, signal: controller.signal });
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener("abort", followCaller);
  }
}

// --- answers -------------------------------------------------------------------

async function readJson(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return text === "" ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

function errorOf(body: unknown): { code?: unknown; details?: unknown } | undefined {
  if (typeof body !== "object" || body === null) return undefined;
  const error = (body as { error?: unknown }).error;
  return typeof error === "object" && error !== null ? error : undefined;
}

/** The response, or ApiError `network` when none came (refused, aborted, timed out, cut off). */
async function responseOf(pending: Promise<Response>): Promise<Response> {
  try {
    return await pending;
  } catch (error) {
    if (error instanceof ApiError) throw error;
    throw new ApiError(0, "network");
  }
}

/** The whole body; one cut off on the way is no answer (ApiError `network`). */
async function bodyText(response: Response): Promise<string> {
  try {
    return await response.text();
  } catch {
    throw new ApiError(0, "network");
  }
}

/** The parsed body of a successful response; raises the ApiError of a failed one. */
async function successBody(response: Response): Promise<unknown> {
  if (response.ok) {
    // 204 and other empty successes carry no value; a non-JSON body is a fault.
    const text = await bodyText(response);
    return text.trim() === "" ? undefined : JSON.parse(text);
  }
  if (response.status === 401) session.signOutLocally();
  const error = errorOf(await readJson(response));
  const code = typeof error?.code === "string" && error.code !== "" ? error.code : "internal";
  if (code === "app_outdated") raiseOutdated();
  throw new ApiError(response.status, code, error?.details);
}

/**
 * The JSON body of a successful answer (undefined for an answer without a body),
 * or an ApiError. A 401 drops the local session before the error is raised.
 * Data modules use readAnswer, which also checks the body's shape.
 */
export async function unwrapResponse<T = unknown>(pending: Promise<Response>): Promise<T> {
  return (await successBody(await responseOf(pending))) as T;
}

/**
 * What readAnswer needs of a schema; every zod schema is one. Typed this way so
 * that this module, loaded at start-up, does not pull zod into the entry script.
 */
export interface AnswerSchema<T> {
  safeParse(value: unknown): { success: true; data: T } | { success: false; error: { issues: readonly AnswerIssue[] } };
}

interface AnswerIssue {
  readonly path: readonly PropertyKey[];
  readonly message: string;
}

/** The schema of an answer without a body (204 and the like). */
export const noContent: AnswerSchema<undefined> = {
  safeParse: (value) =>
    value === undefined
      ? { success: true, data: undefined }
      : { success: false, error: { issues: [{ path: [], message: "expected no body" }] } },
};

/**
 * The answer of a call checked against its schema: the schema's output, or an
 * ApiError. A success whose body is not JSON or not of the schema's shape is
 * ApiError `internal` with the answer's status; the details say what differed.
 */
export async function readAnswer<T>(schema: AnswerSchema<T>, pending: Promise<Response>): Promise<T> {
  const response = await responseOf(pending);
  let body: unknown;
  try {
    body = await successBody(response);
  } catch (error) {
    if (error instanceof SyntaxError) throw new ApiError(response.status, "internal", { malformed: ["not JSON"] });
    throw error;
  }
  const parsed = schema.safeParse(body);
  if (parsed.success) return parsed.data;
  const malformed = parsed.error.issues.map(
    (issue) => `${issue.path.map(String).join(".") || "(answer)"}: ${issue.message}`,
  );
  throw new ApiError(response.status, "internal", { malformed });
}

// --- paths ---------------------------------------------------------------------

export type QueryValue = string | undefined | null;

export interface CallInput {
  param?: Record<string, string | undefined | null>;
  query?: Record<string, QueryValue>;
  json?: unknown;
}

export interface CallOptions {
  headers?: Record<string, string>;
  signal?: AbortSignal;
  /** "no-store" for answers that must never be kept by the browser's HTTP cache. */
  cache?: RequestCache;
}

export type RouteCall = (input?: CallInput, options?: CallOptions) => Promise<Response>;

export interface RouteMethods {
  $get: RouteCall;
  $post: RouteCall;
  $patch: RouteCall;
  $delete: RouteCall;
  /** The full URL of the route with the given parameters and query. */
  $url(input?: Omit<CallInput, "json">): string;
}

/** The segments that follow `Prefix` in some API path. */
type NextSegment<Prefix extends string> = ApiPath extends infer P
  ? P extends `${Prefix}/${infer Rest}`
    ? Rest extends `${infer Segment}/${string}`
      ? Segment
      : Rest
    : never
  : never;

/** A route: its methods, and the routes one segment further down the API's paths. */
export type ApiRoute<Prefix extends string = string> = RouteMethods & {
  readonly [S in NextSegment<Prefix>]: ApiRoute<`${Prefix}/${S}`>;
};

export interface ApiClient {
  readonly v1: ApiRoute<"/v1">;
}

/** For each known path prefix, the segments that may follow it. */
const nextSegments: ReadonlyMap<string, ReadonlySet<string>> = (() => {
  const table = new Map<string, Set<string>>();
  for (const path of API_PATHS) {
    const segments = path.split("/").slice(1);
    segments.forEach((segment, index) => {
      const prefix = "/" + segments.slice(0, index).join("/");
      const known = table.get(prefix) ?? new Set<string>();
      known.add(segment);
      table.set(prefix, known);
    });
  }
  return table;
})();

const uuidPattern =
  /^(?:[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}|0{8}-0{4}-0{4}-0{4}-0{12}|f{8}-f{4}-f{4}-f{4}-f{12})$/i;

/** Record ids of the API are UUIDs; parameters named `id` or `…Id` must be one. */
function isIdParam(name: string): boolean {
  return name === "id" || name.endsWith("Id");
}

/**
 * One path segment from a route parameter, or undefined when the value could
 * change which route is called (empty, a dot segment, a malformed id).
 */
function paramSegment(name: string, value: unknown): string | undefined {
  if (typeof value !== "string" || value === "" || value === "." || value === "..") return undefined;
  if (isIdParam(name) && !uuidPattern.test(value)) return undefined;
  return encodeURIComponent(value);
}

function buildPath(segments: readonly string[], param: CallInput["param"] = {}): string | ApiError {
  const parts: string[] = [];
  for (const segment of segments) {
    if (!segment.startsWith(":")) {
      parts.push(encodeURIComponent(segment));
      continue;
    }
    const name = segment.slice(1);
    const value = paramSegment(name, Object.prototype.hasOwnProperty.call(param, name) ? param[name] : undefined);
    // A bad id names no record; it must never reach another route.
    if (value === undefined) return new ApiError(0, "not_found", { param: name });
    parts.push(value);
  }
  return "/" + parts.join("/");
}

function buildUrl(baseUrl: string, segments: readonly string[], input: CallInput = {}): string | ApiError {
  const path = buildPath(segments, input.param);
  if (path instanceof ApiError) return path;
  const search = new URLSearchParams();
  for (const [key, value] of Object.entries(input.query ?? {})) {
    if (value !== undefined && value !== null) search.append(key, value);
  }
  const query = search.toString();
  return baseUrl.replace(/\/+$/, "") + path + (query ? `?${query}` : "");
}

export interface ApiClientSetup {
  baseUrl: string;
  fetch?: (url: string, init: RequestInit) => Promise<Response>;
  headers?: () => Promise<Record<string, string>>;
}

const methods: Record<string, string> = { $get: "GET", $post: "POST", $patch: "PATCH", $delete: "DELETE" };

export function createApiClient({ baseUrl, fetch = apiFetch, headers = apiHeaders }: ApiClientSetup): ApiClient {
  const call =
    (segments: readonly string[], method: string): RouteCall =>
    async (input = {}, options = {}) => {
      const url = buildUrl(baseUrl, segments, input);
      if (url instanceof ApiError) throw url;
      const requestHeaders: Record<string, string> = { ...(await headers()) };
      const init: RequestInit = { method };
      if (method !== "GET" && input.json !== undefined) {
        requestHeaders["content-type"] = "application/json";
        init.body = JSON.stringify(input.json);
      }
      Object.assign(requestHeaders, options.headers);
      init.headers = requestHeaders;
      if (options.signal) init.signal = options.signal;
      if (options.cache) init.cache = options.cache;
      return fetch(url, init);
    };

  // A segment that no API path has at this place does not exist on the route
  // (undefined), so no chain of properties can build a path outside API_PATHS.
  const route = (segments: readonly string[]): unknown =>
    new Proxy(
      {},
      {
        get(_target, property) {
          if (typeof property !== "string") return undefined;
          if (Object.prototype.hasOwnProperty.call(methods, property)) return call(segments, methods[property]);
          if (property === "$url") {
            return (input?: CallInput) => {
              const url = buildUrl(baseUrl, segments, input);
              if (url instanceof ApiError) throw url;
              return url;
            };
          }
          const known = nextSegments.get("/" + segments.join("/"));
          return known?.has(property) ? route([...segments, property]) : undefined;
        },
      },
    );

  return { v1: route(["v1"]) as ApiRoute<"/v1"> };
}

/** The program's API client. */
export const apiClient: ApiClient = createApiClient({ baseUrl: appConfig.apiUrl });
