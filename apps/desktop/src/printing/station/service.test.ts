import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../../../tests/unit/deferred";
import type { Repair } from "../../records/repairs/record";
import { ApiError } from "../../data/errors";
import type { Toast } from "../../ui/toasts";
import { ordinaryRepair } from "../printFixtures";
import { defaultPrintSettings, type PrintSettings } from "../settings";
import { buildZplLabel } from "../zpl";
import { repairLabelData } from "../../records/repairs/record";
import { getPrintCounterState, releaseCounter, setPrintCounterState } from "./counters";
import { getDeviceId, type PrintCounter, type PrintDevice, type PrintJob } from "./identity";
import { forgetStationJobs, JOB_LEASE_MS, startStation, type JobOutcome, type StationDeps } from "./service";
import type { SocketHandlers } from "./socket";

const place = { shopId: "shop-1", shopName: "Tekno GSM", branchId: "branch-1" };
const device: PrintDevice = { id: "0f0e0d0c-0000-4000-8000-000000000001", name: "Kasa", os: "mac", printer: "Zebra" };
const zplSettings: PrintSettings = {
  ...defaultPrintSettings,
  target: { kind: "system", name: "Zebra" },
  serveQueue: true,
};
const repair = { ...ordinaryRepair } as unknown as Repair;

interface Fake {
  deps: StationDeps;
  handlers: () => SocketHandlers;
  log: string[];
  statuses: [string | null, string | null][];
  finishes: [string, JobOutcome][];
  printed: string[];
  toasts: Toast[];
  claims: (() => Promise<PrintJob | null>)[];
  prints: (() => Promise<void>)[];
  settings: PrintSettings;
  closed: number;
}

function fake(): Fake {
  const f: Fake = {
    log: [],
    statuses: [],
    finishes: [],
    printed: [],
    toasts: [],
    claims: [],
    prints: [],
    settings: zplSettings,
    closed: 0,
    handlers: () => {
      throw new Error("not connected");
    },
    deps: undefined as unknown as StationDeps,
  };
  f.deps = {
    settings: () => f.settings,
    device: async () => device,
    connect: (_shop, _branch, _source, handlers) => {
      f.handlers = () => handlers;
      return { setStatus: (printer, problem) => f.statuses.push([printer, problem]), close: () => (f.closed += 1) };
    },
    take: async () => f.log.push("take"),
    claim: async () => {
      f.log.push("claim");
      const next = f.claims.shift();
      return next ? next() : null;
    },
    finish: async (_shop, jobId, outcome) => {
      f.log.push(`finish ${jobId}`);
      f.finishes.push([jobId, outcome]);
    },
    fetchRepair: async () => repair,
    printRaw: async (_target, data) => {
      f.log.push("print");
      f.printed.push(data);
      const next = f.prints.shift();
      if (next) await next();
    },
    printerStatus: async () => null,
    notify: (toast) => f.toasts.push(toast),
    openRepair: (id) => f.log.push(`open ${id}`),
  };
  return f;
}

const job = (id: string): PrintJob => ({ id, repairId: ordinaryRepair.id, kind: "repair_label" });
const answer = (value: PrintJob | null) => () => Promise.resolve(value);
const flush = () => vi.advanceTimersByTimeAsync(0);
const holder = (deviceId: string): PrintCounter => ({
  branchId: "branch-1",
  deviceId,
  name: "Kasa-PC",
  os: "windows",
  printer: "Etiket_Kasa",
  userName: "Ali Kaya",
  online: true,
});

let stops: (() => void)[] = [];
const start = (f: Fake) => {
  const stop = startStation(place, f.deps);
  stops.push(stop);
  return stop;
};

beforeEach(() => {
  vi.useFakeTimers();
  forgetStationJobs();
  setPrintCounterState({ counter: null, mine: null });
});
afterEach(() => {
  for (const stop of stops) stop();
  stops = [];
  vi.useRealTimers();
});

describe("claim loop", () => {
  it("prints one job at a time and claims again until none is left, however many job frames come", async () => {
    const f = fake();
    const firstPrint = deferred<void>();
    f.prints.push(() => firstPrint.promise);
    f.claims.push(answer(job("a")), answer(job("b")), answer(job("c")));
    start(f);
    f.handlers().onJob();
    await flush();
    expect(f.log).toEqual(["claim", "print"]);
    for (let i = 0; i < 3; i += 1) f.handlers().onJob();
    await flush();
    expect(f.log).toEqual(["claim", "print"]);
    firstPrint.resolve();
    await flush();
    expect(f.log).toEqual([
      "claim",
      "print",
      "finish a",
      "claim",
      "print",
      "finish b",
      "claim",
      "print",
      "finish c",
      "claim",
      "claim",
    ]);
    expect(f.finishes.map(([, outcome]) => outcome)).toEqual([{ ok: true }, { ok: true }, { ok: true }]);
  });

  it("claims again on the next status tick after a failed claim", async () => {
    const f = fake();
    f.claims.push(() => Promise.reject(new ApiError(500, "internal")), answer(job("a")));
    start(f);
    f.handlers().onJob();
    await flush();
    expect(f.log).toEqual(["claim"]);
    await vi.advanceTimersByTimeAsync(4_000);
    expect(f.log).toEqual(["claim", "claim", "print", "finish a", "claim"]);
    await vi.advanceTimersByTimeAsync(4_000);
    expect(f.log.filter((entry) => entry === "claim")).toHaveLength(3);
  });

  it("prints and finishes a job whose claim answered after the stop, and claims nothing more", async () => {
    const f = fake();
    const claim = deferred<PrintJob | null>();
    f.claims.push(() => claim.promise, answer(job("b")));
    const stop = start(f);
    f.handlers().onJob();
    await flush();
    stop();
    claim.resolve(job("a"));
    await flush();
    expect(f.log).toEqual(["claim", "print", "finish a"]);
    expect(f.finishes).toEqual([["a", { ok: true }]]);
  });

  it("a new service claims only after the replaced one's job has finished", async () => {
    const old = fake();
    const print = deferred<void>();
    old.prints.push(() => print.promise);
    old.claims.push(answer(job("a")));
    const stopOld = start(old);
    old.handlers().onJob();
    await flush();
    stopOld();
    const next = fake();
    next.claims.push(answer(job("b")));
    start(next);
    next.handlers().onJob();
    await flush();
    expect(next.log).toEqual([]);
    print.resolve();
    await flush();
    expect(old.log).toEqual(["claim", "print", "finish a"]);
    expect(next.log).toEqual(["claim", "print", "finish b", "claim"]);
  });

  it("finishes a job offered again after a lost finish without printing it twice", async () => {
    const f = fake();
    f.claims.push(answer(job("a")), answer(job("a")));
    f.deps.finish = vi
      .fn<StationDeps["finish"]>()
      .mockRejectedValueOnce(new ApiError(0, "network"))
      .mockRejectedValueOnce(new ApiError(0, "network"))
      .mockResolvedValue(undefined);
    start(f);
    f.handlers().onJob();
    await flush();
    expect(f.printed).toHaveLength(1);
    expect(f.deps.finish).toHaveBeenLastCalledWith("shop-1", "a", { ok: true });
    expect(f.toasts.map((toast) => toast.title)).toEqual([`#${ordinaryRepair.ticketNo} etiketi basıldı`]);
  });
});

describe("printing one job", () => {
  it("sends the repair's label to the saved target and offers to open the record", async () => {
    const f = fake();
    f.claims.push(answer(job("a")));
    start(f);
    f.handlers().onJob();
    await flush();
    expect(f.printed).toEqual([buildZplLabel(repairLabelData(repair, "Tekno GSM"), zplSettings.setup)]);
    const [toast] = f.toasts;
    expect(toast).toMatchObject({
      ok: true,
      title: `#${ordinaryRepair.ticketNo} etiketi basıldı`,
      body: "Telefondan gönderildi.",
    });
    toast.action?.run();
    expect(f.log.at(-1)).toBe(`open ${ordinaryRepair.id}`);
  });

  const native400 = "ş".repeat(400);
  it.each([
    {
      name: "no target",
      setup: (f: Fake) => (f.settings = { ...zplSettings, target: null }),
      error: "Önce yazıcı ayarlarından bir etiket yazıcısı seçin.",
      title: `#${ordinaryRepair.ticketNo} etiketi basılamadı`,
    },
    {
      name: "the repair is gone",
      setup: (f: Fake) => (f.deps.fetchRepair = () => Promise.reject(new ApiError(404, "not_found"))),
      error: "not_found",
      title: "Telefondan gelen etiket basılamadı",
    },
    {
      name: "a long native error",
      setup: (f: Fake) => f.prints.push(() => Promise.reject(new Error(native400))),
      error: "ş".repeat(300),
      title: `#${ordinaryRepair.ticketNo} etiketi basılamadı`,
    },
  ])("$name: finished as failed with the cut text, and a failure notice", async ({ setup, error, title }) => {
    const f = fake();
    setup(f);
    f.claims.push(answer(job("a")), answer(job("b")));
    start(f);
    f.handlers().onJob();
    await flush();
    expect(f.finishes[0]).toEqual(["a", { ok: false, error }]);
    expect(f.toasts[0]).toEqual({ ok: false, title, body: error });
    expect(f.finishes.map(([id]) => id)).toEqual(["a", "b"]);
  });

  it.each([
    { name: "a closed job", failures: [new ApiError(409, "print_job_closed")], tries: 1 },
    { name: "no answer twice", failures: [new ApiError(0, "network"), new ApiError(503, "unavailable")], tries: 3 },
  ])("a printed label whose finish meets $name is reported printed, never failed", async ({ failures, tries }) => {
    const f = fake();
    f.claims.push(answer(job("a")));
    const finish = vi.fn<StationDeps["finish"]>();
    for (const failure of failures) finish.mockRejectedValueOnce(failure);
    f.deps.finish = finish.mockResolvedValue(undefined);
    start(f);
    f.handlers().onJob();
    await flush();
    // The next claim does not wait for the retries.
    expect(f.log).toEqual(["claim", "print", "claim"]);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(f.printed).toHaveLength(1);
    expect(finish.mock.calls).toEqual(Array.from({ length: tries }, () => ["shop-1", "a", { ok: true }]));
    expect(f.toasts).toEqual([
      expect.objectContaining({ ok: true, title: `#${ordinaryRepair.ticketNo} etiketi basıldı` }),
    ]);
  });

  it("tries a printed job's finish again only while its lease holds", async () => {
    const f = fake();
    f.claims.push(answer(job("a")));
    const finish = vi.fn<StationDeps["finish"]>().mockRejectedValue(new ApiError(0, "network"));
    f.deps.finish = finish;
    start(f);
    f.handlers().onJob();
    await flush();
    await vi.advanceTimersByTimeAsync(JOB_LEASE_MS);
    const tried = finish.mock.calls.length;
    expect(tried).toBeGreaterThan(3);
    await vi.advanceTimersByTimeAsync(5 * JOB_LEASE_MS);
    expect(finish.mock.calls).toHaveLength(tried);
    expect(f.toasts.map((toast) => toast.ok)).toEqual([true]);
  });
});

describe("a counter this page gave up", () => {
  it("is not taken back by the station still running for it, but by one started anew", async () => {
    const f = fake();
    start(f);
    // The release call fails here; the counter counts as given up all the same.
    vi.stubGlobal("fetch", () => Promise.reject(new TypeError("offline")));
    await releaseCounter("shop-1", "branch-1");
    vi.unstubAllGlobals();
    f.handlers().onState(null);
    await flush();
    expect(f.log).toEqual([]);
    const again = fake();
    start(again);
    again.handlers().onState(null);
    await flush();
    expect(again.log).toEqual(["take"]);
  });
});

describe("connection and status", () => {
  it.each([
    { name: "ready", settings: zplSettings, status: null, sent: ["Zebra", null], offline: null },
    {
      name: "offline printer",
      settings: zplSettings,
      status: "Yazıcı kapalı",
      sent: ["Zebra", "printer_offline"],
      offline: "Yazıcı kapalı",
    },
    {
      name: "dialog mode",
      settings: { ...zplSettings, labelMode: "dialog" },
      status: null,
      sent: ["Zebra", "not_zpl"],
      offline: null,
    },
  ])("$name: the connection is told only after the check answers", async ({ settings, status, sent, offline }) => {
    const f = fake();
    f.settings = settings;
    const check = deferred<string | null>();
    f.deps.printerStatus = () => check.promise;
    start(f);
    expect(f.statuses).toEqual([]);
    check.resolve(status);
    await flush();
    expect(f.statuses).toEqual([sent]);
    expect(getPrintCounterState().offline).toBe(offline);
  });

  it("without a target reports no_printer without asking the printer", async () => {
    const f = fake();
    f.settings = { ...zplSettings, target: null };
    f.deps.printerStatus = vi.fn();
    start(f);
    await flush();
    expect(f.statuses).toEqual([[null, "no_printer"]]);
    expect(f.deps.printerStatus).not.toHaveBeenCalled();
  });

  it("takes a free counter, only shows another computer's, and ignores a stopped service's events", async () => {
    const f = fake();
    const stop = start(f);
    const handlers = f.handlers();
    handlers.onConnection(true);
    handlers.onState(null);
    await flush();
    expect(f.log).toEqual(["take"]);
    handlers.onState(holder("another-device"));
    await flush();
    expect(f.log).toEqual(["take"]);
    expect(getPrintCounterState()).toMatchObject({ counter: { name: "Kasa-PC" }, mine: false, connected: true });
    handlers.onState(holder(getDeviceId()));
    expect(getPrintCounterState().mine).toBe(true);

    stop();
    expect(f.closed).toBe(1);
    const next = fake();
    start(next);
    next.handlers().onConnection(true);
    handlers.onConnection(false);
    handlers.onState(holder("another-device"));
    expect(getPrintCounterState()).toMatchObject({ counter: null, mine: null, connected: true });
  });
});
