// The per-form queue of registry lookups: every valid IMEI of the device is looked
// up once, one lookup at a time, and each finished lookup is recorded through the
// API, which classifies it; when recording fails the text is classified here.
import { useCallback, useEffect, useRef, useState } from "react";
import { z } from "../domain/zod";
import { isValidImei } from "../domain/identifiers";
import { REGISTRY_RESULTS, type RegistryResult } from "../domain/vocabulary";
import { apiClient, readAnswer } from "../data/api";
import { isShell } from "../data/bridge";
import { classifyRegistryStatus, edevletTransport, queryImeiRegistry, type RegistryLookup } from "./lookup";
import { worseResult, type RegistryView } from "./verdict";

/** A finished, classified lookup as the form keeps it. */
export interface RegistryOutcome {
  imei: string;
  result: RegistryResult;
  queryId?: string;
  checkedAt: string;
  statusText: string;
  model?: string;
}

/** The API's record of a finished lookup. */
export const imeiCheckAnswer = z.object({
  result: z.enum(REGISTRY_RESULTS).nullable(),
  statusText: z.string(),
  model: z.string().nullable(),
  checkedAt: z.string(),
  queryId: z.string(),
});
export type ImeiCheck = z.infer<typeof imeiCheckAnswer>;

export const recordImeiCheck = (shopId: string, branchId: string, imei: string, lookup: RegistryLookup) =>
  readAnswer(
    imeiCheckAnswer,
    apiClient.v1.shops[":shopId"]["imei-checks"].$post({ param: { shopId }, json: { branchId, imei, ...lookup } }),
  );

export interface ImeiRegistry {
  views: Record<string, RegistryView>;
  recheck(imei: string): void;
  pending: boolean;
}

function outcomeOf(imei: string, view: RegistryView, queryId?: string): RegistryOutcome | null {
  if (!view.result || view.statusText === undefined || view.checkedAt === undefined) return null;
  return {
    imei,
    result: view.result,
    ...(queryId !== undefined ? { queryId } : {}),
    checkedAt: view.checkedAt,
    statusText: view.statusText,
    ...(view.model ? { model: view.model } : {}),
  };
}

/**
 * Looks up the device's IMEIs for a form. Outcomes reach `onResult` only while
 * their IMEI is still on the device: a lookup of an IMEI removed meanwhile neither
 * starts nor delivers, so a result can never stand for an IMEI that is gone.
 */
export function useImeiRegistry(
  shopId: string,
  branchId: string | null | undefined,
  imeis: readonly string[],
  onResult: (imei: string, outcome: RegistryOutcome) => void,
): ImeiRegistry {
  const [views, setViews] = useState<Record<string, RegistryView>>({});
  const started = useRef(new Set<string>());
  // The latest start of each IMEI; an older queued lookup of it is dropped.
  const generation = useRef(new Map<string, number>());
  const queue = useRef<Promise<void>>(Promise.resolve());
  const listed = useRef<readonly string[]>(imeis);
  const deliver = useRef(onResult);
  deliver.current = onResult;
  listed.current = imeis;

  // A re-check that is pending or failed keeps the fields of the last finished lookup.
  const setView = useCallback((imei: string, view: RegistryView) => {
    setViews((old) => ({ ...old, [imei]: { ...old[imei], ...view } }));
  }, []);

  const runLookup = useCallback(
    async (imei: string, branch: string, ticket: number) => {
      const current = () => listed.current.includes(imei) && generation.current.get(imei) === ticket;
      if (!current()) return;
      let lookup: RegistryLookup;
      try {
        lookup = await queryImeiRegistry(imei, edevletTransport);
      } catch {
        setView(imei, { status: "failed" });
        return;
      }
      let view: RegistryView;
      let queryId: string | undefined;
      try {
        const check = await recordImeiCheck(shopId, branch, imei, lookup);
        view = {
          status: "done",
          // An API that could not classify the text (or read it more kindly) never hides what it says here.
          result: worseResult(check.result, lookup.statusText),
          statusText: check.statusText,
          model: check.model,
          checkedAt: check.checkedAt,
        };
        queryId = check.queryId;
      } catch {
        view = {
          status: "done",
          result: classifyRegistryStatus(lookup.statusText),
          statusText: lookup.statusText,
          model: lookup.model,
          checkedAt: new Date().toISOString(),
        };
      }
      setView(imei, view);
      const outcome = outcomeOf(imei, view, queryId);
      if (outcome && current()) deliver.current(imei, outcome);
    },
    [shopId, setView],
  );

  const start = useCallback(
    (imei: string) => {
      if (!branchId) return;
      started.current.add(imei);
      if (!isShell()) {
        setView(imei, { status: "failed" });
        return;
      }
      setView(imei, { status: "pending" });
      const branch = branchId;
      const ticket = (generation.current.get(imei) ?? 0) + 1;
      generation.current.set(imei, ticket);
      queue.current = queue.current.then(() => runLookup(imei, branch, ticket)).catch(() => {});
    },
    [branchId, runLookup, setView],
  );

  const listKey = imeis.join(",");
  useEffect(() => {
    const current = listKey === "" ? [] : listKey.split(",");
    for (const imei of [...started.current]) if (!current.includes(imei)) started.current.delete(imei);
    for (const imei of current) if (isValidImei(imei) && !started.current.has(imei)) start(imei);
  }, [listKey, start]);

  const pending = imeis.some((imei) => views[imei]?.status === "pending");
  return { views, recheck: start, pending };
}
