// @vitest-environment node
import { GoTrueClient } from "@supabase/auth-js";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startDevApi, type RunningDevApi } from "../../../../tools/dev-api/server.mjs";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import {
  apiFetch,
  createApiClient,
  currentBranchHeader,
  newIdempotencyKey,
  REQUEST_LIMIT_MS,
  setBranchHeader,
  unwrapResponse,
  type ApiClient,
} from "./api";
import { bindAuthClient, createAuthClient } from "./auth";
import { ApiError, errorMessage, networkText } from "./errors";
import { outdatedFlag } from "./outdated";

vi.setConfig({ testTimeout: 20_000, hookTimeout: 20_000 });

let server: RunningDevApi;
let api: ApiClient;
let auth: GoTrueClient;

function memoryStorage() {
  const items = new Map<string, string>();
  return {
    getItem: async (k: string) => items.get(k) ?? null,
    setItem: async (k: string, v: string) => void items.set(k, v),
    removeItem: async (k: string) => void items.delete(k),
  };
}

const lastRequest = () => server.state.requests.at(-1);

beforeAll(async () => {
  server = await startDevApi({ port: 0 });
  api = createApiClient({ baseUrl: server.url });
});
afterAll(() => server.close());

beforeEach(async () => {
  await fetch(`${server.url}/__test/reset`, { method: "POST" });
  auth = createAuthClient(server.url, "sb_publishable_tamrel_stand_in_000000000000000", memoryStorage());
  bindAuthClient(auth);
  setBranchHeader(null);
  const { error } = await auth.signInWithPassword(seedAccounts.demo);
  expect(error).toBeNull();
});
afterEach(async () => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  await auth.signOut({ scope: "local" });
  await auth.stopAutoRefresh();
});

describe("standard headers", () => {
  it("carry the bearer token, the chosen branch and the program's version", async () => {
    setBranchHeader(seedIds.teknoKadikoy);
    const me = await unwrapResponse<{ user: { email: string } }>(api.v1.me.$get());
    expect(me.user.email).toBe(seedAccounts.demo.email);
    expect(lastRequest()).toMatchObject({ authorized: true, branchId: seedIds.teknoKadikoy, desktopVersion: "0.1.2" });
  });

  it("leave out the token when signed out and the branch when none is chosen", async () => {
    await auth.signOut({ scope: "local" });
    await expect(unwrapResponse(api.v1.me.$get())).rejects.toMatchObject({ status: 401, code: "unauthorized" });
    expect(lastRequest()).toMatchObject({ authorized: false, branchId: null });
  });

  it("let per-call headers add to the standard ones", async () => {
    const key = newIdempotencyKey();
    expect(key).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    await api.v1.shops.$post({ json: { name: "X", businessType: "phone" } }, { headers: { "Idempotency-Key": key } });
    expect(lastRequest()).toMatchObject({ idempotencyKey: key, authorized: true });
  });
});

describe("answers", () => {
  it("map the API's error code to its ApiError and text", async () => {
    const unknownShop = "7a1f2e3d-4c5b-4a69-9786-0000000000ff";
    const error = await unwrapResponse(api.v1.shops[":shopId"].$get({ param: { shopId: unknownShop } })).catch(
      (e) => e,
    );
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status: 404, code: "shop_not_found" });
    expect(errorMessage(error)).toBe("İşletme bulunamadı.");
  });

  it("give no value for a success without a body", async () => {
    const { code, id } = await unwrapResponse<{ code: string; id: string }>(
      api.v1.shops[":shopId"].invitations.$post({
        param: { shopId: seedIds.teknoShop },
        json: { role: "staff", branchIds: [seedIds.teknoMerkez] },
      }),
    );
    expect(code).toHaveLength(8);
    const revoked = await unwrapResponse(
      api.v1.shops[":shopId"].invitations[":invitationId"].$delete({
        param: { shopId: seedIds.teknoShop, invitationId: id },
      }),
    );
    expect(revoked).toBeUndefined();
    await expect(unwrapResponse(Promise.resolve(new Response("", { status: 200 })))).resolves.toBeUndefined();
  });

  it.each([
    ["an HTML error page", new Response("<html>oops</html>", { status: 500 }), 500, "internal"],
    ["an error without a code", new Response(JSON.stringify({ error: {} }), { status: 400 }), 400, "internal"],
    ["a JSON body that is no error", new Response("[1,2]", { status: 409 }), 409, "internal"],
    [
      "a code with details",
      new Response(JSON.stringify({ error: { code: "insufficient_stock", details: { available: 2 } } }), {
        status: 409,
      }),
      409,
      "insufficient_stock",
    ],
  ])("read %s as its status and code", async (_name, response, status, code) => {
    await expect(unwrapResponse(Promise.resolve(response))).rejects.toMatchObject({ status, code });
  });

  it("raise the parse failure of a success that is not JSON", async () => {
    await expect(unwrapResponse(Promise.resolve(new Response("<html>", { status: 200 })))).rejects.toBeInstanceOf(
      SyntaxError,
    );
  });

  it("turn a request that got no answer into the network error", async () => {
    const closed = createApiClient({ baseUrl: "http://127.0.0.1:9" });
    const error = await unwrapResponse(closed.v1.me.$get()).catch((e) => e);
    expect(error).toMatchObject({ status: 0, code: "network" });
    expect(errorMessage(error)).toBe(networkText);
  });
});

describe("401", () => {
  it("drops the local session before the error reaches the caller", async () => {
    // Through the program's own binding (bound in beforeEach), watched, not replaced.
    for (const session of server.state.sessions.values()) session.revoked = true;
    setBranchHeader(seedIds.teknoKadikoy);
    const signOut = vi.spyOn(auth, "signOut");
    const seen = await unwrapResponse(api.v1.me.$get()).catch((error) => ({
      code: error.code,
      signOuts: signOut.mock.calls.map(([options]) => options),
      branch: currentBranchHeader(),
    }));
    expect(seen).toEqual({ code: "unauthorized", signOuts: [{ scope: "local" }], branch: null });
    await vi.waitFor(async () => expect((await auth.getSession()).data.session).toBeNull(), { timeout: 8_000 });
    signOut.mockRestore();
  });
});

describe("app_outdated", () => {
  it("raises the flag once, however many answers say so", async () => {
    await fetch(`${server.url}/__test/config`, {
      method: "POST",
      body: JSON.stringify({ minDesktopVersion: "9.0.0" }),
    });
    const listener = vi.fn();
    outdatedFlag.subscribe(listener);
    await expect(unwrapResponse(api.v1.me.$get())).rejects.toMatchObject({ status: 403, code: "app_outdated" });
    await expect(unwrapResponse(api.v1.me.$get())).rejects.toMatchObject({ code: "app_outdated" });
    expect(outdatedFlag.raised).toBe(true);
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe("idempotency keys", () => {
  const createShop = (key: string, name: string) =>
    unwrapResponse<{ shop: { id: string } }>(
      api.v1.shops.$post(
        { json: { name, businessType: "phone", branchName: "Merkez", modules: ["repairs"] } },
        { headers: { "Idempotency-Key": key } },
      ),
    );

  it("make a retried submission take effect once", async () => {
    const key = newIdempotencyKey();
    const before = server.state.shops.size;
    const first = await createShop(key, "Yeni Dükkân");
    const retry = await createShop(key, "Yeni Dükkân");
    expect(retry.shop.id).toBe(first.shop.id);
    expect(server.state.shops.size).toBe(before + 1);
  });

  it("refuse another body under a key already used", async () => {
    const key = newIdempotencyKey();
    await createShop(key, "Bir");
    await expect(createShop(key, "İki")).rejects.toMatchObject({ status: 422, code: "validation_failed" });
  });
});

describe("ids in paths", () => {
  const shopId = seedIds.teknoShop;

  it.each([
    ["empty", ""],
    ["a dot segment", ".."],
    ["a path", `${shopId}/../../me`],
    ["an encoded path", "..%2F..%2Fme"],
    ["no UUID", "123"],
    ["missing", undefined],
  ])("refuses %s before any request is made", async (_name, value) => {
    const count = server.state.requests.length;
    const error = await unwrapResponse(
      api.v1.shops[":shopId"].branches.$get({ param: { shopId: value as string } }),
    ).catch((e) => e);
    expect(error).toMatchObject({ status: 0, code: "not_found" });
    expect(server.state.requests.length).toBe(count);
  });

  it("builds only the API's own paths", () => {
    const loose = api.v1 as unknown as Record<string, Record<string, unknown>>;
    // @ts-expect-error a dot segment is no segment of the API
    expect(api.v1.shops[".."]).toBeUndefined();
    // @ts-expect-error nor is a route the API does not have
    expect(api.v1.shops[":shopId"].repair).toBeUndefined();
    for (const segment of ["..", ".", "", "me%2F..", "__proto__", "constructor", "toString"]) {
      expect(loose.shops[segment], segment).toBeUndefined();
    }
    expect(loose.__test).toBeUndefined();
    expect(api.v1.shops[":shopId"].repairs[":repairId"].status.undo.$url({ param: { shopId, repairId: shopId } })).toBe(
      `${server.url}/v1/shops/${shopId}/repairs/${shopId}/status/undo`,
    );
  });

  it("encodes a text parameter so it stays one segment", () => {
    const url = api.v1.shops[":shopId"].products["by-barcode"][":code"].$url({ param: { shopId, code: "a/b?c#d" } });
    expect(url).toBe(`${server.url}/v1/shops/${shopId}/products/by-barcode/a%2Fb%3Fc%23d`);
    expect(() =>
      api.v1.shops[":shopId"].products["by-barcode"][":code"].$url({ param: { shopId, code: ".." } }),
    ).toThrow(ApiError);
  });

  it("builds query strings without absent values", () => {
    expect(
      api.v1.shops[":shopId"].repairs.$url({
        param: { shopId },
        query: { q: "ekran kırık", offset: "0", sort: undefined },
      }),
    ).toBe(`${server.url}/v1/shops/${shopId}/repairs?q=ekran+k%C4%B1r%C4%B1k&offset=0`);
  });
});

describe("the 15-second limit", () => {
  /** A fetch that answers only when aborted, like a server that never replies. */
  function hangingFetch() {
    const seen: AbortSignal[] = [];
    const fake = vi.fn((_url: string, init: RequestInit) => {
      seen.push(init.signal!);
      return new Promise<Response>((_resolve, reject) => {
        init.signal!.addEventListener("abort", () => reject(init.signal!.reason));
      });
    });
    vi.stubGlobal("fetch", fake);
    return seen;
  }

  it.each([
    ["without a signal of the caller", undefined],
    ["with a signal of the caller", new AbortController().signal],
  ])("cuts a request %s at 15 s", async (_name, signal) => {
    vi.useFakeTimers();
    hangingFetch();
    const pending = unwrapResponse(apiFetch("http://127.0.0.1:9/v1/me", { signal }));
    const settled = vi.fn();
    pending.catch(settled);
    await vi.advanceTimersByTimeAsync(REQUEST_LIMIT_MS - 1);
    expect(settled).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await expect(pending).rejects.toMatchObject({ status: 0, code: "network" });
  });

  it("follows the caller's signal when it aborts first", async () => {
    vi.useFakeTimers();
    hangingFetch();
    const caller = new AbortController();
    const pending = unwrapResponse(apiFetch("http://127.0.0.1:9/v1/me", { signal: caller.signal }));
    caller.abort();
    await expect(pending).rejects.toMatchObject({ code: "network" });
    expect(vi.getTimerCount()).toBe(0);
  });

  it("clears its timer once the answer came", async () => {
    vi.useFakeTimers();
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("{}")),
    );
    await apiFetch("http://127.0.0.1:9/v1/me");
    expect(vi.getTimerCount()).toBe(0);
  });
});
