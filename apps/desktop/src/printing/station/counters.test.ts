import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  claimJob,
  finishJob,
  getPrintCounterState,
  releaseCounter,
  setPrintCounterState,
  takeCounter,
} from "./counters";
import { getDeviceId, type PrintDevice } from "./identity";

const SHOP = "7a1f2e3d-4c5b-4a69-9786-000000000001";
const BRANCH = "9c8b7a6d-5e4f-4321-a0b1-000000000002";
const JOB = "0b0b0b0b-0000-4000-8000-000000000001";
const device: PrintDevice = { id: "0f0e0d0c-0000-4000-8000-000000000001", name: "Kasa", os: "mac", printer: null };
const counter = {
  branchId: BRANCH,
  deviceId: device.id,
  name: "Kasa",
  os: "mac",
  printer: null,
  userName: "Ali Kaya",
  online: true,
};

let calls: { method: string; path: string; body: unknown }[];
let answer: () => Response;
const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });

beforeEach(() => {
  calls = [];
  answer = () => json(200, {});
  vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
    calls.push({
      method: init.method ?? "GET",
      path: new URL(url).pathname,
      body: init.body ? JSON.parse(String(init.body)) : undefined,
    });
    return answer();
  });
});
afterEach(() => {
  vi.unstubAllGlobals();
  setPrintCounterState({ counter: null, mine: null });
});

describe("print counter calls", () => {
  it("takes a branch with this computer's device", async () => {
    answer = () => json(200, { counter });
    expect(await takeCounter(SHOP, BRANCH, device)).toEqual(counter);
    expect(calls).toEqual([
      { method: "POST", path: `/v1/shops/${SHOP}/print-counters/take`, body: { branchId: BRANCH, device } },
    ]);
  });

  it("forgets the holder before releasing, and ignores a failed release", async () => {
    setPrintCounterState({ counter, mine: true, connected: true });
    answer = () => json(500, { error: { code: "internal" } });
    const pending = releaseCounter(SHOP, BRANCH);
    expect(getPrintCounterState()).toEqual({ counter: null, mine: null, connected: true });
    await expect(pending).resolves.toBeUndefined();
    expect(calls[0].body).toEqual({ branchId: BRANCH, deviceId: getDeviceId() });
  });

  it("claims a job or nothing, and finishes with the outcome", async () => {
    answer = () => json(200, { job: null });
    expect(await claimJob(SHOP, BRANCH, device)).toBeNull();
    answer = () => json(200, { job: { id: JOB, repairId: JOB, kind: "repair_label" } });
    expect(await claimJob(SHOP, BRANCH, device)).toEqual({ id: JOB, repairId: JOB, kind: "repair_label" });
    answer = () => json(200, {});
    await finishJob(SHOP, JOB, { ok: false, error: "Yazıcı adı geçersiz." });
    expect(calls.at(-1)).toEqual({
      method: "POST",
      path: `/v1/shops/${SHOP}/print-jobs/${JOB}/finish`,
      body: { ok: false, error: "Yazıcı adı geçersiz." },
    });
  });

  it("turns a malformed claim answer into an error at the call", async () => {
    answer = () => json(200, { job: { id: 5 } });
    await expect(claimJob(SHOP, BRANCH, device)).rejects.toMatchObject({ code: "internal" });
  });
});
