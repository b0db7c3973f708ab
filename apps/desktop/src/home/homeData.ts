// The home summary and the daily nets of the last 30 days.
import { useQuery } from "@tanstack/react-query";
import { z } from "../domain/zod";
import { apiClient, readAnswer } from "../data/api";
import { analyticsKeys, summaryKeys } from "../data/queryKeys";
import { repairListItemSchema, type RepairListItem } from "../records/repairs/record";

export type DueRepair = RepairListItem;

const dueSchema = z.object({ count: z.number().int(), repairs: z.array(repairListItemSchema) });

const summarySchema = z.object({
  finances: z
    .object({
      netProfit30: z.number(),
      deviceProfit30: z.number(),
      productProfit30: z.number(),
      repairProfit30: z.number(),
      otherIncome30: z.number(),
      expenses30: z.number(),
      stockCount: z.number(),
      stockCost: z.number(),
      stockWorth: z.number(),
      productUnits: z.number(),
      productStockCost: z.number(),
      productStockWorth: z.number(),
    })
    .optional(),
  trade: z.object({ sold: z.number(), bought: z.number() }).optional(),
  openRepairs: z.number().int(),
  overdue: dueSchema,
  today: dueSchema,
});
export type HomeSummary = z.output<typeof summarySchema>;

const dailyProfitSchema = z.object({
  daily: z.array(z.object({ day: z.string(), net: z.number() })),
  previousNet30: z.number(),
});
export type DailyProfit = z.output<typeof dailyProfitSchema>;

const shopRoute = () => apiClient.v1.shops[":shopId"];

export function getSummary(shopId: string): Promise<HomeSummary> {
  return readAnswer(summarySchema, shopRoute().summary.$get({ param: { shopId } }));
}

export function getDailyProfit(shopId: string): Promise<DailyProfit> {
  return readAnswer(dailyProfitSchema, shopRoute().analytics.$get({ param: { shopId } }));
}

export function useSummary(shopId: string) {
  return useQuery({ queryKey: summaryKeys.shop(shopId), queryFn: () => getSummary(shopId) });
}

/** Never asked for a staff member: the API keeps finances from them. */
export function useDailyProfit(shopId: string, enabled: boolean) {
  return useQuery({ queryKey: analyticsKeys.shop(shopId), queryFn: () => getDailyProfit(shopId), enabled });
}
