// Home summary, the thirty daily nets and the analytics report, computed from the
// records held (see lib/figures.mjs).
import { requireShop } from "../lib/access.mjs";
import { addDays, istanbulDay, nowOf, todayOf } from "../lib/clock.mjs";
import {
  RANGES,
  analyticsReport,
  dailySources,
  isClosedRepair,
  isDueToday,
  isOverdue,
  netOf,
  repairListEntry,
  shopRecords,
  stockFigures,
  sumDays,
} from "../lib/figures.mjs";
import { apiError } from "../lib/http.mjs";
import { branchScope } from "../lib/scope.mjs";

const LISTED = 5;

function dueList(state, repairs) {
  const sorted = repairs.slice().sort((a, b) => String(a.promisedUntil ?? a.promisedAt).localeCompare(String(b.promisedUntil ?? b.promisedAt)));
  return { count: repairs.length, repairs: sorted.slice(0, LISTED).map((r) => repairListEntry(state, r)) };
}

export function summaryRoutes(router, state) {
  router.add("GET", "/v1/shops/:shopId/summary", ({ req, params, user }) => {
    const { shop, member } = requireShop(state, params, user);
    const scope = branchScope(req, shop, member);
    const records = shopRecords(state, shop, scope.ids);
    const now = nowOf(state);
    const today = todayOf(state);
    const body = {};
    if (member.role !== "staff") {
      const last30 = sumDays(dailySources(records), addDays(today, -29), today);
      body.finances = {
        netProfit30: netOf(last30),
        deviceProfit30: last30.device,
        productProfit30: last30.product,
        repairProfit30: last30.repair,
        otherIncome30: last30.income,
        expenses30: last30.expense,
        ...stockFigures(records),
      };
    }
    const todays = records.deals.filter((d) => d.createdAt && istanbulDay(new Date(d.createdAt)) === today);
    body.trade = {
      sold: todays.filter((d) => d.kind === "sale").reduce((sum, d) => sum + (d.total ?? 0), 0),
      bought: todays.filter((d) => d.kind === "purchase").reduce((sum, d) => sum + (d.total ?? 0), 0),
    };
    const open = records.repairs.filter((r) => !isClosedRepair(r));
    body.openRepairs = open.length;
    body.overdue = dueList(state, open.filter((r) => isOverdue(r, now)));
    body.today = dueList(state, open.filter((r) => isDueToday(r, now)));
    return { body };
  });

  router.add("GET", "/v1/shops/:shopId/analytics", ({ req, params, user }) => {
    const { shop, member } = requireShop(state, params, user, ["owner", "manager"]);
    const scope = branchScope(req, shop, member);
    const days = dailySources(shopRecords(state, shop, scope.ids));
    const today = todayOf(state);
    const daily = [];
    for (let i = 29; i >= 0; i -= 1) {
      const day = addDays(today, -i);
      daily.push({ day, net: netOf(sumDays(days, day, day)) });
    }
    return { body: { daily, previousNet30: netOf(sumDays(days, addDays(today, -59), addDays(today, -30))) } };
  });

  router.add("GET", "/v1/shops/:shopId/analytics/report", ({ req, params, user, query }) => {
    const { shop, member } = requireShop(state, params, user, ["owner", "manager"]);
    const range = query.get("range") ?? "30d";
    if (!RANGES.includes(range)) throw apiError(400, "validation_failed", { field: "range" });
    return { body: analyticsReport(state, shop, branchScope(req, shop, member), range, todayOf(state)) };
  });
}
