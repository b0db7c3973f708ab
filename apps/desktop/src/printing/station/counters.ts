// The branch print counters: who holds each, this page's view of the served one,
// and the calls that take, release, claim and finish.
import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useSyncExternalStore } from "react";
import { z } from "../../domain/zod";
import { apiClient, readAnswer } from "../../data/api";
import { printCounterKeys } from "../../data/queryKeys";
import type { PrintSettings } from "../settings";
import { buildPrintDevice, getDeviceId, type PrintCounter, type PrintDevice, type PrintJob } from "./identity";

const counterSchema = z.object({
  branchId: z.string(),
  deviceId: z.string(),
  name: z.string(),
  os: z.string(),
  printer: z.string().nullable(),
  userName: z.string(),
  online: z.boolean(),
});
const countersAnswer = z.object({ counters: z.array(counterSchema) });
const counterAnswer = z.object({ counter: counterSchema });
const jobAnswer = z.object({
  job: z.object({ id: z.string(), repairId: z.string(), kind: z.string() }).nullable(),
});

export interface PrintCounterState {
  counter: PrintCounter | null;
  mine: boolean | null;
  offline?: string | null;
  connected?: boolean;
}

let state: PrintCounterState = { counter: null, mine: null };
const listeners = new Set<() => void>();

export function getPrintCounterState(): PrintCounterState {
  return state;
}

/** Replaces the whole value and tells every listener. */
export function setPrintCounterState(next: PrintCounterState): void {
  state = next;
  for (const listener of listeners) listener();
}

export function usePrintCounterState(): PrintCounterState {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getPrintCounterState,
    getPrintCounterState,
  );
}

const counters = () => apiClient.v1.shops[":shopId"]["print-counters"];
const jobs = () => apiClient.v1.shops[":shopId"]["print-jobs"];

export function fetchPrintCounters(shopId: string): Promise<PrintCounter[]> {
  return readAnswer(countersAnswer, counters().$get({ param: { shopId } })).then((answer) => answer.counters);
}

export function printCountersQuery(shopId: string, enabled = true) {
  return queryOptions({ queryKey: printCounterKeys.shop(shopId), queryFn: () => fetchPrintCounters(shopId), enabled });
}

export function usePrintCounters(shopId: string, enabled = true) {
  return useQuery(printCountersQuery(shopId, enabled));
}

export async function takeCounter(shopId: string, branchId: string, device: PrintDevice): Promise<PrintCounter> {
  const answer = await readAnswer(
    counterAnswer,
    counters().take.$post({ param: { shopId }, json: { branchId, device } }),
  );
  forgetRelease(branchId);
  return answer.counter;
}

export function useTakeCounter(shopId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async ({ branchId, settings }: { branchId: string; settings: PrintSettings }) =>
      takeCounter(shopId, branchId, await buildPrintDevice(settings.target)),
    onSuccess: (counter) => {
      setPrintCounterState({ ...getPrintCounterState(), counter, mine: true });
      void client.invalidateQueries({ queryKey: printCounterKeys.shop(shopId) });
    },
  });
}

// Branches whose counter this page gave up. The API tells the station still
// running for such a branch that it has no holder; that station must not take it
// back. A station started anew for the branch, or a take by the user, forgets it.
const released = new Set<string>();

export function wasReleased(branchId: string): boolean {
  return released.has(branchId);
}

export function forgetRelease(branchId: string): void {
  released.delete(branchId);
}

/** Gives the branch's counter up; this page forgets the holder first, and a failure changes nothing more. */
export async function releaseCounter(shopId: string, branchId: string): Promise<void> {
  setPrintCounterState({ ...getPrintCounterState(), counter: null, mine: null });
  released.add(branchId);
  try {
    await readAnswer(
      z.unknown(),
      counters().release.$post({ param: { shopId }, json: { branchId, deviceId: getDeviceId() } }),
    );
  } catch {
    // Another computer may take it anyway; nothing to tell the user.
  }
}

export async function claimJob(shopId: string, branchId: string, device: PrintDevice): Promise<PrintJob | null> {
  const answer = await readAnswer(jobAnswer, jobs().claim.$post({ param: { shopId }, json: { branchId, device } }));
  return answer.job;
}

export async function finishJob(
  shopId: string,
  jobId: string,
  outcome: { ok: true } | { ok: false; error: string },
): Promise<void> {
  await readAnswer(z.unknown(), jobs()[":jobId"].finish.$post({ param: { shopId, jobId }, json: outcome }));
}
