import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readFileSync } from "node:fs";
import { eDevletMobileApi } from "../domain/sites";
import {
  LOOKUP_UNAVAILABLE,
  classifyRegistryStatus,
  edevletTransport,
  queryImeiRegistry,
  sessionOfCookie,
  type Transport,
} from "./lookup";

const IMEI = "356938035643809";
const SESSION = "abc_DEF-123";

const running = { TURKIYESESSIONID: SESSION, return: true, login: 0, data: { asyncFinished: false, resultCode: 4 } };
const finished = (data: object = {}) => ({
  TURKIYESESSIONID: SESSION,
  return: true,
  login: 0,
  data: {
    asyncFinished: true,
    resultCode: 0,
    imei: IMEI,
    durum: "IMEI NUMARASI KAYITLI",
    markaModel: "Marka: Acme",
    ...data,
  },
});

/** A transport answering from a list (the last answer repeats), recording what it was asked. */
function scripted(answers: Array<{ status?: number; body: unknown }>) {
  const calls: Array<{ url: string; init: RequestInit; at: number }> = [];
  const transport: Transport = async (url, init) => {
    calls.push({ url, init, at: Date.now() });
    const answer = answers[Math.min(calls.length - 1, answers.length - 1)];
    const status = answer.status ?? 200;
    return {
      status,
      ok: status >= 200 && status < 300,
      json: async () => (typeof answer.body === "string" ? JSON.parse(answer.body) : answer.body),
    };
  };
  return { transport, calls };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("queryImeiRegistry", () => {
  it("polls with the session cookie after a running answer, 900 ms apart", async () => {
    const { transport, calls } = scripted([{ body: running }, { body: finished() }]);
    const lookup = queryImeiRegistry(IMEI, transport);
    await vi.advanceTimersByTimeAsync(900);
    await expect(lookup).resolves.toEqual({
      statusText: "IMEI NUMARASI KAYITLI",
      model: "Marka: Acme",
      source: null,
      providerDate: null,
    });
    expect(calls.map((c) => c.url)).toEqual([
      `${eDevletMobileApi}?p=imei-sorgulama&txtImei=${IMEI}`,
      `${eDevletMobileApi}?p=imei-sorgulama&txtImei=${IMEI}&async=1`,
    ]);
    expect(calls[0].init.headers).toEqual({ accept: "application/json" });
    expect(calls[1].init.headers).toEqual({ accept: "application/json", cookie: `TURKIYESESSIONID=${SESSION}` });
    expect(calls[1].at - calls[0].at).toBe(900);
    expect(calls[0].init).toMatchObject({ redirect: "manual", credentials: "omit" });
  });

  it("gives up after 11 requests of a lookup that keeps running", async () => {
    const { transport, calls } = scripted([{ body: running }]);
    const lookup = queryImeiRegistry(IMEI, transport);
    const failure = expect(lookup).rejects.toThrow(LOOKUP_UNAVAILABLE);
    await vi.advanceTimersByTimeAsync(10_000);
    await failure;
    expect(calls).toHaveLength(11);
  });

  it("gives up at 10 s when each answer is slow", async () => {
    let asked = 0;
    const slow: Transport = async () => {
      asked += 1;
      await new Promise((resolve) => setTimeout(resolve, 3_000));
      return { status: 200, ok: true, json: async () => running };
    };
    const lookup = queryImeiRegistry(IMEI, slow);
    const failure = expect(lookup).rejects.toThrow(LOOKUP_UNAVAILABLE);
    await vi.advanceTimersByTimeAsync(20_000);
    await failure;
    expect(asked).toBe(3);
  });

  it.each([
    ["a finished answer for another IMEI", { body: finished({ imei: "490154203237518" }) }],
    ["a finished answer without a status text", { body: finished({ durum: "  " }) }],
    ["result code 7", { body: { ...running, data: { asyncFinished: false, resultCode: 7 } } }],
    ["a finished answer with code 4", { body: finished({ resultCode: 4 }) }],
    ["return false", { body: { ...finished(), return: false } }],
    ["login 1", { body: { ...finished(), login: 1 } }],
    ["no data", { body: { TURKIYESESSIONID: SESSION, return: true, login: 0 } }],
    ["no session", { body: { return: true, login: 0, data: finished().data } }],
    ["a 129-character session", { body: { ...finished(), TURKIYESESSIONID: "a".repeat(129) } }],
    ["status 500", { status: 500, body: finished() }],
    ["status 302", { status: 302, body: finished() }],
    ["a body that is not JSON", { body: "<html>" }],
  ])("fails on %s", async (_case, answer) => {
    const { transport, calls } = scripted([answer]);
    await expect(queryImeiRegistry(IMEI, transport)).rejects.toThrow(LOOKUP_UNAVAILABLE);
    expect(calls).toHaveLength(1);
  });

  it("fails when the transport fails", async () => {
    await expect(queryImeiRegistry(IMEI, async () => Promise.reject(new Error("offline")))).rejects.toThrow(
      LOOKUP_UNAVAILABLE,
    );
  });
});

describe("edevletTransport", () => {
  afterEach(() => {
    delete globalThis.__SHELL_BRIDGE__;
  });

  it.each([
    [200, 200, true],
    [404, 404, false],
    [199, 502, false],
    [600, 502, false],
  ])("relays status %i as %i", async (relayed, status, ok) => {
    const invoke = vi.fn(async () => ({ status: relayed, body: '{"x":1}' }));
    globalThis.__SHELL_BRIDGE__ = { invoke, transformCallback: () => 0, unregisterCallback: () => {} };
    const response = await edevletTransport("https://m.turkiye.gov.tr/api.php?p=imei-sorgulama&txtImei=1", {
      headers: { accept: "application/json", cookie: "TURKIYESESSIONID=s-1_a; other=x" },
    });
    expect(invoke).toHaveBeenCalledWith(
      "edevlet_get",
      { url: "https://m.turkiye.gov.tr/api.php?p=imei-sorgulama&txtImei=1", session: "s-1_a" },
      undefined,
    );
    expect(response.status).toBe(status);
    expect(response.ok).toBe(ok);
    await expect(response.json()).resolves.toEqual({ x: 1 });
  });

  it("calls nothing once aborted", async () => {
    const invoke = vi.fn();
    globalThis.__SHELL_BRIDGE__ = { invoke, transformCallback: () => 0, unregisterCallback: () => {} };
    const controller = new AbortController();
    controller.abort();
    await expect(edevletTransport("u", { signal: controller.signal })).rejects.toThrow("aborted");
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each([
    [undefined, null],
    ["", null],
    ["TURKIYESESSIONID=", null],
    ["a=b; TURKIYESESSIONID=xY_9-z;c", "xY_9-z"],
    ["TURKIYESESSIONID=ab cd", "ab"],
  ])("reads the session of cookie %j", (cookie, session) => {
    expect(sessionOfCookie(cookie)).toBe(session);
  });

  it("builds its URLs under the prefix the native relay allows", () => {
    const relay = readFileSync(`${process.cwd()}/native/src/edevlet/relay_config.hpp`, "utf8");
    const prefix = /kAllowedPrefix = "([^"]+)"/.exec(relay)?.[1];
    expect(prefix).toBe(`${eDevletMobileApi}?p=imei-sorgulama&`);
  });
});

describe("classifyRegistryStatus", () => {
  it.each([
    ["İthalat  yoluyla Kaydedilen imei", "registered"],
    ["IMEI NUMARASI KAYITLI", "registered"],
    [" Yolcu beraberinde kaydedilen cihaz ", "registered"],
    ["Çalıntı olarak ihbar edilen IMEI", "stolen"],
    ["Kayıp IMEI", "stolen"],
    ["Kayıt bulunamadı", "unregistered"],
    ["KAYITDIŞI OLDUĞU TESPİT EDİLEN IMEI", "unregistered"],
    ["IMEI NUMARASI KAYITLI.", null],
    ["", null],
    ["Bilinmeyen durum", null],
  ])("%j → %s", (text, result) => {
    expect(classifyRegistryStatus(text)).toBe(result);
  });
});
