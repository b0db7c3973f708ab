// One running print station: the counter connection for a shop's branch, the
// printer check every 4 s, and the claim loop that prints the phones' labels one
// after another. Everything it talks to comes in through `StationDeps`, so the
// loop's ordering rules can be tested with fakes and fake timers.
import { ApiError } from "../../data/errors";
import type { Repair } from "../../records/repairs/record";
import { repairLabelData } from "../../records/repairs/record";
import type { Toast } from "../../ui/toasts";
import { STATUS_INTERVAL_MS } from "../printers";
import { isValidTarget, type PrintSettings, type PrintTarget } from "../settings";
import { fillText, printTexts as t } from "../texts";
import { buildZplLabel } from "../zpl";
import { forgetRelease, getPrintCounterState, setPrintCounterState, wasReleased } from "./counters";
import {
  devicePrinter,
  isOwnCounter,
  stationProblem,
  type PrintCounter,
  type PrintDevice,
  type PrintJob,
} from "./identity";
import type { PrintCounterConnection, SocketHandlers } from "./socket";

export const FAILURE_TEXT_LENGTH = 300;
/** How long the API keeps a claimed job for its claimer before offering it again. */
export const JOB_LEASE_MS = 60_000;
/** Pauses between the tries of a printed job's finish; the last one repeats. */
export const FINISH_RETRY_MS = [1_000, 2_000, 4_000, 8_000] as const;

export type JobOutcome = { ok: true } | { ok: false; error: string };

export interface StationDeps {
  settings(): PrintSettings;
  device(target: PrintTarget | null): Promise<PrintDevice>;
  connect(
    shopId: string,
    branchId: string,
    deviceSource: () => Promise<PrintDevice>,
    handlers: SocketHandlers,
  ): PrintCounterConnection;
  take(shopId: string, branchId: string, device: PrintDevice): Promise<unknown>;
  claim(shopId: string, branchId: string, device: PrintDevice): Promise<PrintJob | null>;
  finish(shopId: string, jobId: string, outcome: JobOutcome): Promise<void>;
  fetchRepair(shopId: string, repairId: string): Promise<Repair>;
  printRaw(target: PrintTarget, data: string): Promise<void>;
  printerStatus(target: PrintTarget): Promise<string | null>;
  notify(toast: Toast): void;
  openRepair(repairId: string): void;
}

export interface StationPlace {
  shopId: string;
  shopName: string;
  branchId: string;
}

// Jobs print strictly one after another on this computer, also when a service is
// replaced while its job runs: the next claim waits for the job in hand.
let jobInHand: Promise<void> = Promise.resolve();

// Labels already sent to the printer, by job id. A job whose finish did not reach
// the API comes back after its lease; it is finished again, never printed twice.
const PRINTED_KEPT = 500;
const printedJobs = new Set<string>();

function rememberPrinted(jobId: string): void {
  printedJobs.add(jobId);
  if (printedJobs.size > PRINTED_KEPT) printedJobs.delete(printedJobs.values().next().value as string);
}

/** For tests: a fresh page. */
export function forgetStationJobs(): void {
  printedJobs.clear();
  jobInHand = Promise.resolve();
}

/** A refusal that no retry can change (the job is closed or gone); time-outs and 5xx may pass later. */
function isFinal(error: unknown): boolean {
  return error instanceof ApiError && error.status >= 400 && error.status < 500 && ![408, 429].includes(error.status);
}

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

function failureText(error: unknown): string {
  const text = error instanceof Error ? error.message : typeof error === "string" ? error : String(error);
  return Array.from(text).slice(0, FAILURE_TEXT_LENGTH).join("");
}

function updateState(change: Partial<ReturnType<typeof getPrintCounterState>>): void {
  setPrintCounterState({ ...getPrintCounterState(), ...change });
}

/** Starts serving the branch; the answer stops it. */
export function startStation(place: StationPlace, deps: StationDeps): () => void {
  const { shopId, shopName, branchId } = place;
  let stopped = false;
  let looping = false;
  let anotherPass = false;
  let claimFailed = false;
  let checking = false;

  const currentDevice = () => deps.device(deps.settings().target);
  // Serving this branch anew: a counter given up before may be taken again.
  forgetRelease(branchId);

  /**
   * Reports a printed label. A finish that fails is tried again while the claim's
   * lease holds; after it the API offers the job again and it is finished then
   * (never printed twice). Only the first try holds up the next claim.
   */
  async function finishPrinted(jobId: string, claimedAt: number): Promise<void> {
    const attempt = () =>
      deps.finish(shopId, jobId, { ok: true }).then(
        () => null,
        (error: unknown) => error,
      );
    let failure = await attempt();
    if (failure === null || isFinal(failure)) return;
    void (async () => {
      for (let n = 0; failure !== null && !isFinal(failure); n += 1) {
        const wait = FINISH_RETRY_MS[Math.min(n, FINISH_RETRY_MS.length - 1)];
        if (Date.now() + wait - claimedAt >= JOB_LEASE_MS) return;
        await pause(wait);
        failure = await attempt();
      }
    })();
  }

  async function printJob(job: PrintJob, claimedAt: number): Promise<void> {
    if (printedJobs.has(job.id)) {
      await finishPrinted(job.id, claimedAt);
      return;
    }
    const settings = deps.settings();
    let ticketNo: number | null = null;
    try {
      const repair = await deps.fetchRepair(shopId, job.repairId);
      ticketNo = repair.ticketNo;
      if (!isValidTarget(settings.target)) throw new Error(t.needPrinter);
      await deps.printRaw(settings.target, buildZplLabel(repairLabelData(repair, shopName), settings.setup));
    } catch (error) {
      const text = failureText(error);
      await deps.finish(shopId, job.id, { ok: false, error: text }).catch(() => undefined);
      deps.notify({
        ok: false,
        title: ticketNo === null ? t.queueFailedPlain : fillText(t.queueFailed, { n: ticketNo }),
        body: text,
      });
      return;
    }
    // The label is out: whatever the finish meets, this job was printed.
    rememberPrinted(job.id);
    await finishPrinted(job.id, claimedAt);
    deps.notify({
      ok: true,
      title: fillText(t.queuePrinted, { n: ticketNo }),
      body: t.queueFromPhone,
      action: { label: t.openTicket, run: () => deps.openRepair(job.repairId) },
    });
  }

  /** Claims until the API has no job left; a claimed job is always printed and finished, even after a stop. */
  async function claimUntilEmpty(): Promise<void> {
    for (;;) {
      await jobInHand;
      if (stopped) return;
      let job: PrintJob | null;
      // The lease runs from the API's claim, which comes after this instant.
      const claimedAt = Date.now();
      try {
        job = await deps.claim(shopId, branchId, await currentDevice());
        claimFailed = false;
      } catch {
        // Jobs may be waiting: the next status tick claims again.
        claimFailed = true;
        anotherPass = false;
        return;
      }
      if (!job) return;
      const printing = printJob(job, claimedAt);
      jobInHand = printing;
      await printing;
    }
  }

  function runClaimLoop(): void {
    if (looping) {
      anotherPass = true;
      return;
    }
    looping = true;
    void (async () => {
      try {
        do {
          anotherPass = false;
          await claimUntilEmpty();
        } while (anotherPass && !stopped);
      } finally {
        looping = false;
      }
    })();
  }

  const connection = deps.connect(shopId, branchId, currentDevice, {
    onState(holder: PrintCounter | null) {
      if (stopped) return;
      updateState({ counter: holder, mine: holder ? isOwnCounter(holder) : null });
      // A free counter is taken, unless this page has just given it up.
      if (!holder && !wasReleased(branchId)) {
        void currentDevice()
          .then((device) => (stopped || wasReleased(branchId) ? undefined : deps.take(shopId, branchId, device)))
          .catch(() => undefined);
      }
    },
    onJob() {
      if (!stopped) runClaimLoop();
    },
    onConnection(open: boolean) {
      // A replaced service's socket may close after the new one opened.
      if (!stopped) updateState({ connected: open });
    },
  });

  async function checkStatus(): Promise<void> {
    if (checking) return;
    checking = true;
    try {
      const settings = deps.settings();
      const target = settings.target;
      const status = isValidTarget(target) ? await deps.printerStatus(target).catch(() => null) : null;
      if (stopped) return;
      const offline = typeof status === "string" ? status : null;
      const problem = stationProblem(settings) ?? (offline !== null ? "printer_offline" : null);
      connection.setStatus(devicePrinter(target), problem);
      if (getPrintCounterState().offline !== offline) updateState({ offline });
      if (claimFailed && !looping) runClaimLoop();
    } finally {
      checking = false;
    }
  }

  void checkStatus();
  const timer = setInterval(() => void checkStatus(), STATUS_INTERVAL_MS);

  return () => {
    if (stopped) return;
    stopped = true;
    clearInterval(timer);
    connection.close();
    updateState({ counter: null, mine: null, connected: false });
  };
}
