// The analytics report of a range, and the names of its periods.
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { z } from "../domain/zod";
import { ANALYTICS_RANGES, type AnalyticsRange } from "../domain/vocabulary";
import { apiClient, readAnswer } from "../data/api";
import { analyticsReportKeys } from "../data/queryKeys";
import { dayAndMonth } from "../home";
import { analyticsTexts } from "./texts";

export const AGE_BUCKETS = ["0-30", "30-60", "60-90", "90+"] as const;
export type AgeBucket = (typeof AGE_BUCKETS)[number];

const sources = {
  device: z.number(),
  product: z.number(),
  repair: z.number(),
  income: z.number(),
  expense: z.number(),
  net: z.number(),
};

const reportSchema = z.object({
  range: z.enum(ANALYTICS_RANGES),
  total: z.object(sources),
  previousNet: z.number(),
  line: z.array(z.object({ start: z.string(), net: z.number() })),
  buckets: z.array(z.object({ start: z.string(), ...sources })),
  repairs: z.object({
    received: z.number(),
    delivered: z.number(),
    avgDays: z.number().nullable(),
    onTime: z.object({ kept: z.number(), promised: z.number() }),
    faults: z.array(z.object({ code: z.string(), count: z.number() })),
  }),
  trade: z.object({
    sold: z.object({ revenue: z.number(), count: z.number() }),
    bought: z.object({ amount: z.number(), count: z.number() }),
    avgDaysToSell: z.number().nullable(),
    topModels: z.array(z.object({ name: z.string(), count: z.number(), profit: z.number() })),
  }),
  receivables: z.object({
    total: z.number(),
    buckets: z.array(z.object({ bucket: z.enum(AGE_BUCKETS), amount: z.number() })),
    top: z.array(z.object({ contactId: z.string(), name: z.string(), days: z.number(), balance: z.number() })),
  }),
  heatmap: z.array(z.array(z.number())),
  branches: z.array(z.object({ id: z.string(), name: z.string(), net: z.number() })).optional(),
  stockAge: z.array(z.object({ bucket: z.enum(AGE_BUCKETS), count: z.number(), cost: z.number() })),
});
export type AnalyticsReport = z.output<typeof reportSchema>;

export function getAnalyticsReport(shopId: string, range: AnalyticsRange): Promise<AnalyticsReport> {
  return readAnswer(
    reportSchema,
    apiClient.v1.shops[":shopId"].analytics.report.$get({ param: { shopId }, query: { range } }),
  );
}

export function useAnalyticsReport(shopId: string, range: AnalyticsRange) {
  return useQuery({
    queryKey: analyticsReportKeys.list(shopId, { range }),
    queryFn: () => getAnalyticsReport(shopId, range),
    // The previous range's answer stays on screen until the new one arrives.
    placeholderData: keepPreviousData,
  });
}

const monthYear = new Intl.DateTimeFormat("tr-TR", { month: "short", year: "2-digit", timeZone: "UTC" });

/** A bar's or point's name by its start day (read at 12:00 UTC in UTC). */
export function periodLabel(range: AnalyticsRange, start: string): string {
  if (range === "12m") {
    const date = new Date(`${start}T12:00:00Z`);
    return Number.isNaN(date.getTime()) ? start : monthYear.format(date);
  }
  if (range === "12w") return dayAndMonth(start) + analyticsTexts.week;
  return dayAndMonth(start);
}
